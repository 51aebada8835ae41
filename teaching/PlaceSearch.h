#pragma once

#include <array>
#include <compare>
#include <functional>
#include <optional>
#include <vector>

#include "Graphics.h"
#include "InkMap.h"
#include "LessonMarks.h"

// The free-place search: where each mark a moment wants stands, a label at
// the nearest place that neither covers what the lesson's picture draws nor
// meets a mark placed before it.
//
// A label that names a point of the lesson (O, P, H) is always drawn: at the
// nearest free place within a wider reach, joined to its point by a thin
// dotted leader when that place lies farther from the point than the label
// is tall; where nothing within reach is free, over the picture at its own
// place (or the nearest place no other mark takes), whole, its letters on
// their halo. A layer shown over the picture (the highlight of θ set by
// hand, TInkMap::LookOver) is drawn for the search; a label stands over
// the picture's lines before it stands over the layer's. A label standing by its point
// without a leader stands nearer it than any other point it could be read
// as naming; elsewhere a leader joins it to its point.

// A mark as placed.
struct TMark {
    const TSprite* Sprite = nullptr;
    TPoint Preferred;
    TPoint TopLeft;
    bool Fixed = false;
    int Reach = kSearchPixels;
    // The point the label names, when it names one, and the others it
    // could be read as naming (TWanted::Rivals).
    std::optional<TPoint> Point;
    std::vector<TPoint> Rivals;
    // Nothing free was found: the label is not drawn.
    bool Crowded = false;
    // Drawn over the picture, whole, hiding the lines under it.
    bool Over = false;
    // The leader's dots, one pixel each, from beside the label to beside
    // the point; none while the label stands by its point.
    std::vector<TRect> Leader;
    TRect Rect() const { return TRect::FromSize(TopLeft.X, TopLeft.Y, Sprite->Width, Sprite->Height); }
    // The label and its leader.
    TRect Area() const;
    // Whether the mark is drawn.
    bool Shown() const { return Sprite && !Crowded; }
    // Whether its pixels depend on the picture under it: a leader's dots
    // stand only where the picture is blank.
    bool SeesThrough() const { return Shown() && !Leader.empty(); }
};
using TMarks = std::array<TMark, kSlotCount>;

// How far a label naming a point looks for a free place before it stands
// over the picture, in the labels' own pixels (times their scale): about
// twice a label's height, beyond which a label, even with its leader, no
// longer reads as naming its point as well as it does over the picture.
inline constexpr int kLeaderReachPixels = 32;

class TPlaceSearch {
public:
    // Over a picture of PictureSize whose drawn pixels Ink tells; a label
    // naming a point looks LeaderReach pixels far for a free place.
    TPlaceSearch(TSize PictureSize, TInkMap& Ink, int LeaderReach = kLeaderReachPixels);

    // Brings the marks to Wanted given the picture's changes since the marks were placed
    // (Whole: all of it). Returns the areas where marks came, went or moved,
    // or where the picture changed under a mark it shows through; a mark
    // that a fresh search would leave where it stands stays, unsearched.
    const std::vector<TRect>& Settle(const TWantedMarks& Wanted, const std::vector<TRect>& Changed,
                                     bool Whole);
    // Takes every mark away; returns where they stood.
    const std::vector<TRect>& Clear();

    const TMarks& Marks() const { return FMarks; }

private:
    // Whether Mark, placed before, stands where a fresh search would put it,
    // given the picture's changes (Whole: all of it) and the marks moved so far.
    bool StillPlaced(const TMark& Mark, const std::vector<TRect>& Changed, bool Whole);
    // The first free place for Wanted, nearest its own first.
    TMark Place(const TWanted& Wanted, const std::optional<TPoint>& Point);
    // Whether Mark, being placed, at its place with no leader reads as
    // naming its point.
    bool ReadsAsOwn(const TMark& Mark) const;
    // Whether a leader of these dots is seen: half of them or more stand
    // where the picture is blank, where they are drawn.
    bool Seen(const std::vector<TRect>& Leader);
    // What a place must keep clear of besides the marks placed before: all
    // that is drawn (the picture and the layer over it), the layer over the
    // picture only (a label may stand over the picture's lines), or nothing.
    enum class TKeepClear { Ink, Over, Nothing };
    // The nearest top-left within Reach of Mark's own that Accept takes and
    // where a label of its size meets no mark placed before, nor what Clear
    // tells, nor (Avoiding) covers a point Mark could be read as naming.
    std::optional<TPoint> Nearest(const TMark& Mark, int Reach, TKeepClear Clear, bool Avoiding,
                                  const std::function<bool(TPoint)>& Accept);
    // Into Runs, the dots of the leader from beside Mark's label to beside
    // its point, when the label stands farther from the point than it is
    // tall (else none). Returns whether it runs clear of the marks placed
    // before; its dots on them are left out.
    bool LeaderOf(const TMark& Mark, std::vector<TRect>& Runs) const;
    // How far Mark looks for a free place.
    int SearchReach(const TMark& Mark) const;
    bool Free(const TRect& Rect);
    bool MeetsTaken(const TRect& Rect) const;

    TRect FBounds;
    TInkMap& FInk;
    int FLeaderReach;
    TMarks FMarks;
    // Scratch space kept between moments: the areas where marks moved, the
    // marks placed so far, and the search's rows of places, one bit a
    // place, set where a label cannot go.
    std::vector<TRect> FMoved;
    std::vector<TRect> FTaken;
    // The rivals of the mark being placed that could stand nearer it than
    // its point while it stands by that point.
    std::vector<TPoint> FNearRivals;
    std::vector<TBits> FBlocked;
    // The places the search looks at, by distance from the label's own.
    struct TPlace {
        int D = 0;
        int Dy = 0;
        int Dx = 0;
        auto operator<=>(const TPlace&) const = default;
    };
    std::vector<TPlace> FPlaces;
};
