#pragma once

#include <array>
#include <vector>

#include "Graphics.h"
#include "InkMap.h"
#include "LessonMarks.h"

// The free-place search: where each mark a moment wants stands, a label at
// the nearest place that neither covers what the lesson's picture draws nor
// meets a mark placed before it.

// A mark as placed.
struct TMark {
    const TSprite* Sprite = nullptr;
    TPoint Preferred;
    TPoint TopLeft;
    bool Fixed = false;
    int Reach = kSearchPixels;
    // Nothing free was found: the label is not drawn.
    bool Crowded = false;
    TRect Rect() const { return TRect::FromSize(TopLeft.X, TopLeft.Y, Sprite->Width, Sprite->Height); }
    // Whether the mark is drawn.
    bool Shown() const { return Sprite && !Crowded; }
};
using TMarks = std::array<TMark, kSlotCount>;

class TPlaceSearch {
public:
    // Over a picture of PictureSize whose drawn pixels Ink tells.
    TPlaceSearch(TSize PictureSize, TInkMap& Ink);

    // Brings the marks to Wanted, given the picture's changes since the
    // marks were placed (Whole: all of it). Returns the areas where marks
    // came, went or moved; a mark that a fresh search would leave where it
    // stands stays, unsearched.
    const std::vector<TRect>& Settle(const TWantedMarks& Wanted, const std::vector<TRect>& Changed, bool Whole);
    // Takes every mark away; returns where they stood.
    const std::vector<TRect>& Clear();

    const TMarks& Marks() const { return FMarks; }

private:
    // Whether Mark, placed before, stands where a fresh search would put it,
    // given the picture's changes (Whole: all of it) and the marks moved so far.
    bool StillPlaced(const TMark& Mark, const std::vector<TRect>& Changed, bool Whole);
    // The first free place for Wanted, nearest its own first.
    TMark Place(const TWanted& Wanted);
    bool Free(const TRect& Rect);
    bool MeetsTaken(const TRect& Rect) const;

    TRect FBounds;
    TInkMap& FInk;
    TMarks FMarks;
    // Scratch space kept between moments: the areas where marks moved, the
    // marks placed so far, and the search's rows of places, one bit a
    // place, set where a label cannot go.
    std::vector<TRect> FMoved;
    std::vector<TRect> FTaken;
    std::vector<TBits> FBlocked;
};
