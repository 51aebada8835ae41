#pragma once

#include <memory>

#include "Image.h"
#include "LessonOverlay.h"
#include "ThetaHighlight.h"

// The highlight of an angle set by hand over the lesson's picture in the
// window and the page: made when an angle is first set, handed to the
// drawing control as its overlay in the slot over the labels, and taken off
// when the angle is taken away or a step starts.
class THighlightOverlay : public TLessonOverlay {
public:
    // The slot of Image's overlays it is shown in: over the labels.
    static constexpr int kSlot = 1;

    // Shown on Image, at the picture's own size, angles in degrees.
    explicit THighlightOverlay(TImage& Image);
    // Image lets go of the layer.
    ~THighlightOverlay() override;
    THighlightOverlay(const THighlightOverlay&) = delete;
    THighlightOverlay& operator=(const THighlightOverlay&) = delete;

    // A moment of a step carries no angle: the highlight goes.
    void MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void Attached(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void ThetaChanged(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void Detached() override;

    // The readout at twice its size (the "Large" choice of the labels), or
    // at its own; at once while shown.
    void SetLarge(bool Large);
    bool Large() const { return FLarge; }
    // θ's readout in radians, or in degrees (by default); at once while shown.
    void SetAngleInRadians(bool InRadians);

    // The highlight once made, or none.
    const TThetaHighlight* Highlight() const { return FHighlight.get(); }

    // What it shows at Moment while attached: brought there now, as
    // ThetaChanged would, so that the labels, whichever of the two overlays
    // the lesson tells first, look at the highlight as it is to be shown.
    // None while it shows nothing.
    const TBitmap* ShownAt(const TLessonMoment& Moment, const TBitmap& Picture);

private:
    // Shows Moment's angle, or takes the highlight off when it has none.
    void Show(const TLessonMoment& Moment, const TBitmap& Picture);
    void TakeOff();
    // Shows the moment last shown again, while shown.
    void ShowAgain();

    TImage& FImage;
    std::unique_ptr<TThetaHighlight> FHighlight;
    // Whether Image shows the layer.
    bool FOnImage = false;
    // Whether the lesson has brought it a moment since it was last taken
    // off: the lesson brings it to its moments.
    bool FAttached = false;
    bool FLarge = false;
    bool FInRadians = false;
    // The moment last shown, to show again at the new size.
    TLessonMoment FLast;
};
