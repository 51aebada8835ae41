#include "LabelsOverlay.h"

#include "HighlightOverlay.h"
#include "LabelTexts.h"
#include "Views.h"

namespace {

// In the window and the page the labels stand at the picture's own size.
constexpr int kZoom = 1;

static_assert(kTurnSteps % TLabelsOverlay::kTurnStride == 0, "the upright PH is labelled");

} // namespace

TLabelsOverlay::TLabelsOverlay(TImage& Image) : FImage(Image) {}

TLabelsOverlay::~TLabelsOverlay() { Detached(); }

void TLabelsOverlay::MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture)
{
    if (Moment.Step != 3 || Moment.Turn % kTurnStride == 0 || Moment.Finished)
        Show(Moment, Picture);
    else if (FLayer) {
        FLayer->Pass(Moment);
        FLast = Moment;
    }
}

void TLabelsOverlay::SetLarge(bool Large)
{
    if (Large == FLarge)
        return;
    FLarge = Large;
    if (!FLayer)
        return;
    // The highlight's readout takes the labels' size with them, as the
    // window's check box tells both, before the labels look at it.
    if (FHighlight)
        FHighlight->SetLarge(Large);
    ShowAfresh();
}

void TLabelsOverlay::ShowAfresh()
{
    // A fresh layer, over the picture as it stands.
    const TBitmap* Picture = FImage.Picture();
    Detached();
    if (Picture)
        Show(FLast, *Picture);
}

void TLabelsOverlay::SetAngleInRadians(bool InRadians)
{
    if (InRadians == FInRadians)
        return;
    FInRadians = InRadians;
    if (FLayer)
        ShowAfresh();
}

void TLabelsOverlay::Attached(const TLessonMoment& Moment, const TBitmap& Picture) { Show(Moment, Picture); }

void TLabelsOverlay::ThetaChanged(const TLessonMoment& Moment, const TBitmap& Picture)
{
    if (FLayer)
        Show(Moment, Picture);
}

void TLabelsOverlay::Detached()
{
    if (!FLayer)
        return;
    // Taken off its slot before it goes, whatever else is shown with it.
    if (FImage.OverlayIn(kSlot) == &FLayer->Layer())
        FImage.SetOverlay(nullptr, kSlot);
    FLayer.reset();
}

void TLabelsOverlay::Show(const TLessonMoment& Moment, const TBitmap& Picture)
{
    if (Moment.Step == 0)
        return;
    FLast = Moment;
    const bool Cosine = Moment.Curve.Cosine();
    if (!FLayer || FLayer->Cosine() != Cosine || FLayer->AngleInRadians() != FInRadians) {
        // Made for the curve: the perpendicular's foot and the hints depend on it.
        auto Made = std::make_unique<TTeachingLayer>(Picture.Size(), LessonProjections(Picture.Size()), kZoom,
                                                     Cosine, FInRadians, LabelTexts(Cosine), FLarge);
        FImage.SetOverlay(&Made->Layer(), kSlot);
        FLayer = std::move(Made);
    }
    const std::vector<TRect> Changed = FLayer->Show(Moment, Picture, HighlightFor(Moment, Picture));
    if (!Changed.empty() || !FImage.OverlayOpaqueAreas())
        FImage.SetOverlayOpaqueAreas(FLayer->Marks(), kSlot);
    FImage.OverlayChanged(Changed);
}

const TBitmap* TLabelsOverlay::HighlightFor(const TLessonMoment& Moment, const TBitmap& Picture)
{
    return FHighlight ? FHighlight->ShownAt(Moment, Picture) : nullptr;
}
