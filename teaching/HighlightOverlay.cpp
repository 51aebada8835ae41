// The highlight of an angle set by hand, attached to the drawing control of
// the window or the page.

#include "HighlightOverlay.h"

#include "Views.h"

namespace {

// Whether the highlight shows anything at Moment: an angle set by hand, or
// what is shown beside the lesson.
bool ShowsAnything(const TLessonMoment& Moment)
{
    return Moment.Stage >= 1 && (Moment.HandTheta || Moment.Compare.ShowsAt(Moment.Stage));
}

// In the window and the page the highlight stands at the picture's own
// size.
constexpr int kZoom = 1;

} // namespace

THighlightOverlay::THighlightOverlay(TImage& Image) : FImage(Image) {}

THighlightOverlay::~THighlightOverlay() { Detached(); }

const TBitmap* THighlightOverlay::ShownAt(const TLessonMoment& Moment, const TBitmap& Picture)
{
    if (!FAttached || !ShowsAnything(Moment))
        return nullptr;
    Show(Moment, Picture);
    return FOnImage ? &FHighlight->Layer() : nullptr;
}

void THighlightOverlay::MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture)
{
    FAttached = true;
    if (ShowsAnything(Moment))
        Show(Moment, Picture);
    else
        TakeOff();
}

void THighlightOverlay::Attached(const TLessonMoment& Moment, const TBitmap& Picture)
{
    FAttached = true;
    Show(Moment, Picture);
}

void THighlightOverlay::ThetaChanged(const TLessonMoment& Moment, const TBitmap& Picture)
{
    FAttached = true;
    Show(Moment, Picture);
}

void THighlightOverlay::Detached()
{
    FAttached = false;
    TakeOff();
    FHighlight.reset();
}

void THighlightOverlay::SetLarge(bool Large)
{
    if (Large == FLarge)
        return;
    FLarge = Large;
    if (FHighlight)
        FHighlight->SetLarge(Large);
    ShowAgain();
}

void THighlightOverlay::ShowAgain()
{
    // Over the picture as it stands.
    if (const TBitmap* Picture = FImage.Picture(); FOnImage && Picture)
        Show(FLast, *Picture);
}

void THighlightOverlay::SetAngleInRadians(bool InRadians)
{
    if (InRadians == FInRadians)
        return;
    FInRadians = InRadians;
    if (FHighlight)
        FHighlight->SetAngleInRadians(InRadians);
    ShowAgain();
}

void THighlightOverlay::Show(const TLessonMoment& Moment, const TBitmap& Picture)
{
    if (!ShowsAnything(Moment)) {
        TakeOff();
        return;
    }
    if (!FHighlight || FHighlight->Layer().Size() != Picture.Size()) {
        // The image lets go of the old layer before it goes.
        TakeOff();
        FHighlight = std::make_unique<TThetaHighlight>(Picture.Size(), LessonProjections(Picture.Size()),
                                                       kZoom, FInRadians, FLarge);
    }
    FLast = Moment;
    const std::vector<TRect> Changed =
        FHighlight->Show(Moment.Stage, Moment.Curve, Moment.HandTheta, Moment.Compare);
    if (!FHighlight->Shown()) {
        TakeOff();
        return;
    }
    FImage.SetOverlay(&FHighlight->Layer(), kSlot);
    FOnImage = true;
    FImage.SetOverlayOpaqueAreas(FHighlight->Marks(), kSlot);
    FImage.OverlayChanged(Changed);
}

void THighlightOverlay::TakeOff()
{
    if (FHighlight)
        FHighlight->Show(0, {}, std::nullopt);
    if (FOnImage)
        FImage.SetOverlay(nullptr, kSlot);
    FOnImage = false;
}
