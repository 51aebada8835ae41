#pragma once

#include <array>
#include <optional>
#include <vector>

#include "Bitmap.h"
#include "Formulas.h"
#include "LessonMoment.h"
#include "Projection.h"
#include "Sprites.h"

// The lesson's marks: which marks a moment of the lesson wants over its
// picture, each at the place that names what it marks, as the lesson's
// geometry puts that thing at that moment.

// A label whose own place is taken looks for the nearest free place within
// this distance; farther off, it would no longer read as naming its point.
// Where nothing is free that near (O while the perpendiculars fill the
// circle), a label that names a point stands over the picture, which shows
// through it; any other waits until a place comes free.
inline constexpr int kSearchPixels = 24;

// Points this near the one a label names read as the same place.
inline constexpr double kSamePlacePixels = 4;

// Whether a label at Rect, standing without a leader, reads as naming Own:
// no rival farther from Own than kSamePlacePixels stands under it, or
// nearer it (its nearest pixel) by more than a pixel.
bool NearestOwn(const TRect& Rect, TPoint Own, const std::vector<TPoint>& Rivals);

// The marks, in the order they are placed: each label keeps clear of those
// placed before it, so the fixed ticks come first. The level axis, its +1
// and −1 ticks and their names come twice, one for each half of the bent
// unrolled axis: before the bend, by the curve's start (+ 0), and after
// it, by the curve's end (+ 1).
enum TSlot : int {
    sThetaTick,
    sLevelAxis = sThetaTick + 5,
    sPlusTick = sLevelAxis + 2,
    sMinusTick = sPlusTick + 2,
    sHeading = sMinusTick + 2,
    sOrigin,
    sPoint = sOrigin + 2,
    sFoot = sPoint + 2,
    sReadout = sFoot + 2,
    sThetaName,
    sPlusName = sThetaName + 5,
    sMinusName = sPlusName + 2,
    sEquation = sMinusName + 2,
    kSlotCount
};

// A mark as a moment wants it: its picture and its own place.
struct TWanted {
    const TSprite* Sprite = nullptr;
    TPoint Preferred;
    // A tick stands where it is; a label may move to a free place.
    bool Fixed = false;
    int Reach = kSearchPixels;
    // The point a label names (O, P, H, the readout's foot of the circle, a
    // tick): such a label is always drawn, joined to it where it stands away.
    std::optional<TPoint> Names = std::nullopt;
    // The other points of the picture it could be read as naming: for H the
    // ends of the other perpendiculars, for O those and P and H, for a
    // tick's name the other ticks. A label without a leader stands nearer
    // its own point than any of them (see NearestOwn).
    std::vector<TPoint> Rivals = {};
    // Stands by its point, over the picture if need be, rather than away
    // from it with a leader: O in step 2, whose leader would run through
    // the lines that leave it.
    bool ByThePoint = false;
};
using TWantedMarks = std::array<TWanted, kSlotCount>;

struct TVector2 {
    double X = 0;
    double Y = 0;
};

class TLessonMarks {
public:
    // On a picture of PictureSize showing the lesson's two Views (in
    // ViewTable's order) of Curve, the marks' pictures taken from Sprites.
    TLessonMarks(TSize PictureSize, const std::array<TProjection, 2>& Views, TCurveChoice Curve,
                 TSprites& Sprites);

    // The marks Moment wants, with Picture the lesson's picture as it shows
    // that moment.
    TWantedMarks Wanted(const TLessonMoment& Moment, const TBitmap& Picture);

private:
    TPoint Pixel(int View, const TVector3& P) const
    {
        return FViews[static_cast<std::size_t>(View)].Project(P);
    }
    // The screen direction of space vector V in View.
    TVector2 Direction(int View, const TVector3& V) const;
    bool Shows(TPoint P) const { return FBounds.Contains(P.X, P.Y); }

    // The top-left that puts Sprite Gap pixels from Anchor in the direction
    // Towards, measured from its nearest edge, kept inside the picture.
    TPoint Beside(const TSprite& Sprite, TPoint Anchor, TVector2 Towards, int Gap) const;
    TPoint Inside(const TSprite& Sprite, TPoint TopLeft) const;

    // The ends of the perpendiculars Moment shows in View other than the
    // one at P: their feet, or their tops once stood upright.
    std::vector<TPoint> PerpendicularEnds(int View, const TLessonMoment& Moment) const;
    void AddPointAndFoot(TWantedMarks& Wanted, const TLessonMoment& Moment);
    void AddCurveTicks(TWantedMarks& Wanted, const TBitmap& Picture);
    // The name Name of Tick, wanted at Preferred.
    static TWanted NameOf(const TWanted& Tick, const TSprite& Name, TPoint Preferred);
    // The +1 and −1 ticks of one half of the unrolled axis, Half 0 before
    // its bend and 1 after it.
    void AddLevelTicks(TWantedMarks& Wanted, const TBitmap& Picture, int Half);
    // The foot the last step's picture draws for angle Quarter · π/2.
    static TVector3 TickFoot(int Quarter);
    // The row of the last red pixel of the segment the last step leaves at
    // lesson point Index, in the upper view.
    int SegmentEndRow(int Index, const TBitmap& Picture) const;

    TRect FBounds;
    std::array<TProjection, 2> FViews;
    TCurveChoice FCurve;
    TSprites& FSprites;
    // O goes into the widest opening between the three half-axes of a view.
    std::array<TVector2, 2> FOriginSide;
};
