#include "LessonWindow.h"

TLessonWindow::TLessonWindow(TClock& Clock, TLessonOpening Opening)
    : Form(Clock), Labels(*Form.QuorImage), Highlight(*Form.QuorImage)
{
    Labels.SetHighlight(&Highlight);
    Form.SetLabelsOverlay(&Labels);
    Form.OnLargeLabels = [this](bool Large) {
        Labels.SetLarge(Large);
        Highlight.SetLarge(Large);
    };
    Form.OnAngleUnit = [this](bool InRadians) {
        // The highlight first: the labels keep clear of its new readout.
        Highlight.SetAngleInRadians(InRadians);
        Labels.SetAngleInRadians(InRadians);
    };
    Form.Lesson().AttachOverlay(Highlight);
    if (Opening.Labels)
        Form.ShowLabels(true);
    if (Opening.LargeLabels)
        Form.ShowLargeLabels(true);
    if (Opening.AngleInRadians)
        Form.SetAngleInRadians(true);
}

TLessonWindow::~TLessonWindow()
{
    Form.Lesson().DetachOverlay(Highlight);
    Form.SetLabelsOverlay(nullptr);
    Form.OnLargeLabels = nullptr;
    Form.OnAngleUnit = nullptr;
}
