#pragma once

#include <memory>

#include "Image.h"
#include "LessonOverlay.h"
#include "TeachingLayer.h"

class THighlightOverlay;

// The teaching labels live over the lesson's picture in the window and the
// page: a teaching layer made for the curve the lesson draws when it is
// first shown, and handed to the drawing control as its overlay.
class TLabelsOverlay : public TLessonOverlay {
public:
    // The slot of Image's overlays it is shown in: under the highlight.
    static constexpr int kSlot = 0;

    // In step 3 each PH turns upright in 46 repaints within one 10 ms frame,
    // faster than a screen shows them. The labels follow it at every ninth
    // turn and at both ends, where P moves on and where PH stands upright,
    // which spares the window most of their cost; the moments between are
    // passed to the layer.
    static constexpr int kTurnStride = 9;

    // Shown on Image, at the picture's own size, angles in degrees.
    explicit TLabelsOverlay(TImage& Image);
    // Image lets go of the layer.
    ~TLabelsOverlay() override;
    TLabelsOverlay(const TLabelsOverlay&) = delete;
    TLabelsOverlay& operator=(const TLabelsOverlay&) = delete;

    void MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void Attached(const TLessonMoment& Moment, const TBitmap& Picture) override;
    // While θ is set by hand the step's P, H and angle give way to the
    // highlight's, and the other labels keep clear of its lines, dots and
    // readout; they come back when it goes.
    void ThetaChanged(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void Detached() override;

    // The labels and the step's heading at twice their size (the "Large"
    // choice), or at their own; off by default. While the labels are shown
    // they change at once, at the moment last shown, over the picture as it
    // stands, the highlight's readout with them; else they come so when
    // next shown. The picture is unchanged.
    void SetLarge(bool Large);
    bool Large() const { return FLarge; }
    // The θ ticks and names in radians, or in degrees (by default); at once
    // while shown, as SetLarge.
    void SetAngleInRadians(bool InRadians);
    bool AngleInRadians() const { return FInRadians; }

    // The highlight shown in the slot over the labels on the same image,
    // which they keep clear of; none by default. It must live while the
    // labels do, or until it is replaced.
    void SetHighlight(THighlightOverlay* Highlight) { FHighlight = Highlight; }

    // The layer while shown, or none.
    const TTeachingLayer* Layer() const { return FLayer.get(); }

private:
    void Show(const TLessonMoment& Moment, const TBitmap& Picture);
    // Shows the moment last shown again in a layer made afresh.
    void ShowAfresh();
    // The highlight shown over the labels at Moment, or none: that of the
    // highlight set, brought to Moment first, whichever of the two overlays
    // the lesson tells first.
    const TBitmap* HighlightFor(const TLessonMoment& Moment, const TBitmap& Picture);

    TImage& FImage;
    THighlightOverlay* FHighlight = nullptr;
    std::unique_ptr<TTeachingLayer> FLayer;
    bool FLarge = false;
    bool FInRadians = false;
    // The moment the lesson last drew while the labels were shown, to show
    // again at the new size.
    TLessonMoment FLast;
};
