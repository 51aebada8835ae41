/*
 * Joins the form's lesson to its labels, highlight and sound through callbacks. The constructor
 * wires them before applying the opening choices, so a callback raised by one finds its target.
 * The destructor undoes the wiring while both sides still live.
 */
#include "LessonWindow.h"

TLessonWindow::TLessonWindow(TClock& Clock, TLessonOpening Opening)
    : Form(Clock), Labels(*Form.QuorImage), Highlight(*Form.QuorImage), Sound(&Form.Lesson().Pace()),
      SharedSound(Sound)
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
    // The sound hears the lesson only while it is chosen: off, nothing of
    // it runs.
    Form.OnSound = [this](bool On) {
        if (On)
            Form.Lesson().AttachOverlay(SharedSound);
        else
            Form.Lesson().DetachOverlay(SharedSound);
        // Still empty while the constructor runs, hence the check.
        if (OnSound)
            OnSound(On);
    };
    if (Opening.Sound)
        Form.ShowSound(true);
    if (Opening.Labels)
        Form.ShowLabels(true);
    if (Opening.LargeLabels)
        Form.ShowLargeLabels(true);
    if (Opening.AngleInRadians)
        Form.SetAngleInRadians(true);
}

TLessonWindow::~TLessonWindow()
{
    // Form, declared first, is destroyed last: without these calls its lesson would keep pointers
    // to overlays already gone. This one runs whether or not sound was chosen.
    Form.Lesson().DetachOverlay(SharedSound);
    Form.Lesson().DetachOverlay(Highlight);
    Form.SetLabelsOverlay(nullptr);
    Form.OnSound = nullptr;
    Form.OnLargeLabels = nullptr;
    Form.OnAngleUnit = nullptr;
}
