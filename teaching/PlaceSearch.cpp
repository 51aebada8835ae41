// The free-place search: the marks' places over the lesson's picture, kept
// from moment to moment while they stay right.

#include "PlaceSearch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace {

bool Meets(const TRect& A, const TRect& B) { return !A.Intersected(B).IsEmpty(); }

TRect Grown(const TRect& R, int By) { return {R.Left - By, R.Top - By, R.Right + By, R.Bottom + By}; }

// A leader's dots keep further than this from its point, so that the
// point's own pixels stay clear.
constexpr int kLeaderGapPixels = 1;

} // namespace

TRect TMark::Area() const
{
    TRect All = Rect();
    for (const TRect& Run : Leader)
        All = All.United(Run);
    return All;
}

TPlaceSearch::TPlaceSearch(TSize PictureSize, TInkMap& Ink, int LeaderReach)
    : FBounds{0, 0, PictureSize.Width, PictureSize.Height}, FInk(Ink), FLeaderReach(LeaderReach)
{
}

const std::vector<TRect>& TPlaceSearch::Settle(const TWantedMarks& Wanted, const std::vector<TRect>& Changed,
                                               bool Whole)
{
    FMoved.clear();
    FTaken.clear();
    for (std::size_t Slot = 0; Slot < FMarks.size(); ++Slot)
        if (FMarks[Slot].Sprite && !Wanted[Slot].Sprite) {
            FMoved.push_back(FMarks[Slot].Area());
            FMarks[Slot] = {};
        }
    for (std::size_t Slot = 0; Slot < FMarks.size(); ++Slot) {
        const TWanted& Want = Wanted[Slot];
        if (!Want.Sprite)
            continue;
        TMark& Old = FMarks[Slot];
        const bool Kept = Old.Sprite == Want.Sprite && Old.Preferred == Want.Preferred &&
                          Old.Fixed == Want.Fixed && Old.Reach == Want.Reach && Old.Point == Want.Names &&
                          Old.Rivals == Want.Rivals && StillPlaced(Old, Changed, Whole);
        if (!Kept) {
            TMark New = Place(Want, Want.Names);
            if (!Old.Sprite || Old.Sprite != New.Sprite || Old.TopLeft != New.TopLeft ||
                Old.Crowded != New.Crowded || Old.Over != New.Over || Old.Leader != New.Leader) {
                if (Old.Sprite)
                    FMoved.push_back(Old.Area());
                FMoved.push_back(New.Area());
            }
            Old = std::move(New);
        }
        if (Old.Shown()) {
            FTaken.push_back(Old.Rect());
            FTaken.insert(FTaken.end(), Old.Leader.begin(), Old.Leader.end());
        }
    }
    // Where the picture changed under a mark it shows through, the mark is
    // drawn again.
    for (const TMark& Mark : FMarks) {
        if (!Mark.SeesThrough())
            continue;
        const TRect Area = Mark.Area();
        if (Whole) {
            FMoved.push_back(Area);
            continue;
        }
        for (const TRect& Change : Changed)
            if (const TRect Part = Change.Intersected(Area); !Part.IsEmpty())
                FMoved.push_back(Part);
    }
    return FMoved;
}

const std::vector<TRect>& TPlaceSearch::Clear()
{
    FMoved.clear();
    for (TMark& Mark : FMarks)
        if (Mark.Sprite) {
            FMoved.push_back(Mark.Area());
            Mark = {};
        }
    return FMoved;
}

bool TPlaceSearch::MeetsTaken(const TRect& Rect) const
{
    return std::any_of(FTaken.begin(), FTaken.end(), [&](const TRect& Other) { return Meets(Other, Rect); });
}

bool TPlaceSearch::Free(const TRect& Rect)
{
    if (Rect.Left < 0 || Rect.Top < 0 || Rect.Right > FBounds.Right || Rect.Bottom > FBounds.Bottom)
        return false;
    return !MeetsTaken(Rect) && !FInk.Inked(Rect);
}

int TPlaceSearch::SearchReach(const TMark& Mark) const
{
    return Mark.Point ? std::max(Mark.Reach, FLeaderReach) : Mark.Reach;
}

TMark TPlaceSearch::Place(const TWanted& Wanted, const std::optional<TPoint>& Point)
{
    TMark Mark;
    Mark.Sprite = Wanted.Sprite;
    Mark.Preferred = Wanted.Preferred;
    Mark.TopLeft = Wanted.Preferred;
    Mark.Fixed = Wanted.Fixed;
    Mark.Reach = Wanted.Reach;
    Mark.Point = Point;
    Mark.Rivals = Wanted.Rivals;
    // Where the label stands by its point with no leader, within its height
    // of it, a rival can stand nearer it only if it lies within twice that
    // and the label's breadth of the point: the others are left out.
    FNearRivals.clear();
    if (Point) {
        const int W = Mark.Sprite->Width;
        const int H = Mark.Sprite->Height;
        const long long Within = 2LL * H + W + H;
        for (const TPoint Rival : Mark.Rivals) {
            const long long Dx = Rival.X - Point->X;
            const long long Dy = Rival.Y - Point->Y;
            if (Dx * Dx + Dy * Dy <= Within * Within)
                FNearRivals.push_back(Rival);
        }
    }
    if (Wanted.Fixed || (Free(Mark.Rect()) && ReadsAsOwn(Mark)))
        return Mark;
    const int Reach = SearchReach(Mark);
    // A place away from the point only where a leader reaches it clear of
    // the other marks; by the point, with no leader, only where the label
    // reads as naming it; and nowhere over another point it could be taken
    // to name.
    std::vector<TRect> Leader;
    const auto Led = [&](TPoint TopLeft) {
        TMark At = Mark;
        At.TopLeft = TopLeft;
        return LeaderOf(At, Leader) && (Leader.empty() ? ReadsAsOwn(At) : Seen(Leader));
    };
    // By its point with no leader, over the picture if need be, before
    // away from it with one (O amid the lines that leave it).
    const auto ByThePoint = [&](TPoint TopLeft) {
        TMark At = Mark;
        At.TopLeft = TopLeft;
        return LeaderOf(At, Leader) && Leader.empty() && ReadsAsOwn(At);
    };
    if (Wanted.ByThePoint && Point)
        for (const TKeepClear Clear : {TKeepClear::Ink, TKeepClear::Over})
            if (const std::optional<TPoint> Found = Nearest(Mark, Reach, Clear, true, ByThePoint)) {
                Mark.TopLeft = *Found;
                Mark.Over = Clear != TKeepClear::Ink && FInk.Inked(Mark.Rect());
                return Mark;
            }
    if (const std::optional<TPoint> Found = Nearest(Mark, Reach, TKeepClear::Ink, true, Led)) {
        Mark.TopLeft = *Found;
        static_cast<void>(LeaderOf(Mark, Leader));
        Mark.Leader = std::move(Leader);
        return Mark;
    }
    if (Point) {
        // Nowhere free near: over the picture, at its own place unless
        // another mark or the layer over the picture stands there or it
        // would not read as naming its point there, else at the nearest
        // place none does, its leader clear of the other marks where one
        // can be; else joined to its point by what of a leader runs clear
        // of them, covering none of the points that have labels of their
        // own to take; and only where all that is wanting, over the layer.
        Mark.Over = true;
        if (MeetsTaken(Mark.Rect()) || !ReadsAsOwn(Mark) || FInk.OverInked(Mark.Rect())) {
            std::optional<TPoint> Found = Nearest(Mark, Reach, TKeepClear::Over, true, Led);
            if (!Found)
                Found = Nearest(Mark, Reach, TKeepClear::Over, true, [&](TPoint TopLeft) {
                    TMark At = Mark;
                    At.TopLeft = TopLeft;
                    static_cast<void>(LeaderOf(At, Leader));
                    return !Leader.empty() || ReadsAsOwn(At);
                });
            const auto Anywhere = [](TPoint) { return true; };
            if (!Found)
                Found = Nearest(Mark, Reach, TKeepClear::Over, false, Anywhere);
            if (!Found && FInk.HasOver())
                Found = Nearest(Mark, Reach, TKeepClear::Nothing, false, Anywhere);
            if (!Found) {
                Mark.Over = false;
                Mark.Crowded = true;
                return Mark;
            }
            Mark.TopLeft = *Found;
        }
        static_cast<void>(LeaderOf(Mark, Leader));
        Mark.Leader = std::move(Leader);
        return Mark;
    }
    // Else it waits, unseen, until a place comes free.
    Mark.Crowded = true;
    return Mark;
}

bool TPlaceSearch::Seen(const std::vector<TRect>& Leader)
{
    // Its dots are drawn only where the picture is blank.
    const auto Blank =
        std::count_if(Leader.begin(), Leader.end(), [&](const TRect& Dot) { return !FInk.Inked(Dot); });
    return 2 * static_cast<std::size_t>(Blank) >= Leader.size();
}

bool TPlaceSearch::ReadsAsOwn(const TMark& Mark) const
{
    return !Mark.Point || NearestOwn(Mark.Rect(), *Mark.Point, FNearRivals);
}

std::optional<TPoint> TPlaceSearch::Nearest(const TMark& Mark, int Reach, TKeepClear Clear, bool Avoiding,
                                            const std::function<bool(TPoint)>& Accept)
{
    // Over the area the search can reach, one bit a top-left place, set
    // where the label would cover something drawn: a row's ink spread left
    // over the label's width, then each row joined with those below it over
    // the label's height, doubling the reach at each pass.
    const int W = Mark.Sprite->Width;
    const int H = Mark.Sprite->Height;
    const TRect Area = Grown(Mark.Rect(), Reach).Intersected(FBounds);
    const int AW = Area.Width();
    const int AH = Area.Height();
    if (AW < W || AH < H)
        return std::nullopt;
    const std::size_t Words = static_cast<std::size_t>(WordsFor(AW));
    FBlocked.resize(static_cast<std::size_t>(AH) * Words);
    const auto RowAt = [&](int Y) { return std::span<TBits>(FBlocked.data() + Y * Words, Words); };
    if (Clear == TKeepClear::Ink)
        FInk.Refresh(Area);
    for (int Y = 0; Y < AH; ++Y) {
        const std::span<TBits> Row = RowAt(Y);
        if (Clear != TKeepClear::Nothing) {
            FInk.InkBits(Area.Top + Y, Area.Left, AW, Row, Clear == TKeepClear::Ink);
        } else {
            std::fill(Row.begin(), Row.end(), TBits{0});
            if (const int Tail = AW % kBitsPerWord)
                Row.back() |= kAllBits << Tail;
        }
        for (int Spread = 1; Spread < W;) {
            const int By = std::min(Spread, W - Spread);
            OrShifted(Row, By);
            Spread += By;
        }
    }
    for (int Spread = 1; Spread < H;) {
        const int By = std::min(Spread, H - Spread);
        const std::size_t Joined = static_cast<std::size_t>(AH - By) * Words;
        for (std::size_t I = 0; I < Joined; ++I)
            FBlocked[I] |= FBlocked[I + By * Words];
        std::fill(FBlocked.begin() + static_cast<std::ptrdiff_t>(Joined), FBlocked.end(), kAllBits);
        Spread += By;
    }
    // The places where the label would meet a mark placed before it, or
    // (Avoiding) cover a point it could be read as naming.
    const auto Block = [&](const TRect& Other) {
        if (Other.IsEmpty())
            return;
        const int FromX = std::max(0, Other.Left - W + 1 - Area.Left);
        const int ToX = std::min(AW - 1, Other.Right - 1 - Area.Left);
        if (FromX > ToX)
            return;
        for (int Y = std::max(0, Other.Top - H + 1 - Area.Top);
             Y <= std::min(AH - 1, Other.Bottom - 1 - Area.Top); ++Y) {
            const std::span<TBits> Row = RowAt(Y);
            for (int X = FromX; X <= ToX;) {
                const int Part = X % kBitsPerWord;
                const int Count = std::min(kBitsPerWord - Part, ToX + 1 - X);
                Row[static_cast<std::size_t>(X / kBitsPerWord)] |= WordMask(Part, Count);
                X += Count;
            }
        }
    };
    for (const TRect& Other : FTaken)
        Block(Other);
    if (Avoiding)
        for (const TPoint Rival : Mark.Rivals)
            Block(TRect::FromSize(Rival.X, Rival.Y, 1, 1));
    // The nearest open place within the reach that Accept takes, ties going
    // to the upper row, then to the left: in each row, the open places
    // nearest the label's own column on either side, and where Accept
    // refuses one, the next open place beyond it on that side.
    const int OwnX = Mark.TopLeft.X - Area.Left;
    const int OwnY = Mark.TopLeft.Y - Area.Top;
    const int Farthest = Reach * Reach;
    std::vector<TPlace>& Places = FPlaces;
    Places.clear();
    const auto Consider = [&](int X, int Dy) {
        const int Dx = X - OwnX;
        if (X >= 0 && Dx * Dx + Dy * Dy <= Farthest) {
            Places.push_back({Dx * Dx + Dy * Dy, Dy, Dx});
            std::push_heap(Places.begin(), Places.end(), std::greater<>{});
        }
    };
    for (int Y = 0; Y + H <= AH; ++Y) {
        const std::span<const TBits> Row = RowAt(Y);
        Consider(LastOpen(Row, OwnX), Y - OwnY);
        Consider(FirstOpen(Row, OwnX + 1), Y - OwnY);
    }
    while (!Places.empty()) {
        std::pop_heap(Places.begin(), Places.end(), std::greater<>{});
        const TPlace Place = Places.back();
        Places.pop_back();
        const TPoint At{Mark.TopLeft.X + Place.Dx, Mark.TopLeft.Y + Place.Dy};
        if (Accept(At))
            return At;
        const std::span<const TBits> Row = RowAt(OwnY + Place.Dy);
        const int X = OwnX + Place.Dx;
        if (Place.Dx <= 0) {
            if (X > 0)
                Consider(LastOpen(Row, X - 1), Place.Dy);
        } else {
            Consider(FirstOpen(Row, X + 1), Place.Dy);
        }
    }
    return std::nullopt;
}

bool TPlaceSearch::LeaderOf(const TMark& Mark, std::vector<TRect>& Runs) const
{
    Runs.clear();
    if (!Mark.Point)
        return true;
    const TPoint From = *Mark.Point;
    const TRect Label = Mark.Rect();
    // Near enough: the label's pixel nearest the point within its height.
    const int NearX = std::clamp(From.X, Label.Left, Label.Right - 1) - From.X;
    const int NearY = std::clamp(From.Y, Label.Top, Label.Bottom - 1) - From.Y;
    if (NearX * NearX + NearY * NearY <= Mark.Sprite->Height * Mark.Sprite->Height)
        return true;
    // Else the line runs to the pixel beside the label nearest the point.
    const TPoint To{std::clamp(From.X, Label.Left - 1, Label.Right),
                    std::clamp(From.Y, Label.Top - 1, Label.Bottom)};
    const int Dx = To.X - From.X;
    const int Dy = To.Y - From.Y;
    // A dotted line of single pixels, one at every other step along its
    // longer axis from beside the label, that leaves the point's own pixels
    // clear: dotted, it reads as a pointer and never as a line of the
    // drawing (an axis it happens to run along).
    bool Clear = true;
    const int Steps = std::max(std::abs(Dx), std::abs(Dy));
    for (int I = Steps; I >= 0; I -= 2) {
        const TPoint P{From.X + static_cast<int>(std::lround(double(Dx) * I / Steps)),
                       From.Y + static_cast<int>(std::lround(double(Dy) * I / Steps))};
        if (std::max(std::abs(P.X - From.X), std::abs(P.Y - From.Y)) <= kLeaderGapPixels ||
            Label.Contains(P.X, P.Y) || !FBounds.Contains(P.X, P.Y))
            continue;
        const TRect Dot = TRect::FromSize(P.X, P.Y, 1, 1);
        if (MeetsTaken(Dot))
            Clear = false;
        else
            Runs.push_back(Dot);
    }
    return Clear;
}

bool TPlaceSearch::StillPlaced(const TMark& Mark, const std::vector<TRect>& Changed, bool Whole)
{
    if (Mark.Fixed)
        return true;
    const TRect Mine = Mark.Rect();
    // The search tries places nearest first, so only a change to the places
    // it tried before this one can move the label: all of them lie within
    // the label's distance from its own place (all of the reach when it
    // found none).
    const int Dx = Mark.TopLeft.X - Mark.Preferred.X;
    const int Dy = Mark.TopLeft.Y - Mark.Preferred.Y;
    // A leader lies between the point, beside the label's own place, and
    // the label.
    const int Before = Mark.Crowded || Mark.Over
                           ? SearchReach(Mark)
                           : static_cast<int>(std::ceil(std::sqrt(double(Dx * Dx + Dy * Dy))));
    const TRect Reach =
        Grown(TRect::FromSize(Mark.Preferred.X, Mark.Preferred.Y, Mark.Sprite->Width, Mark.Sprite->Height),
              Before)
            .United(Mark.Area());
    const auto Touches = [&](const std::vector<TRect>& Areas) {
        return std::any_of(Areas.begin(), Areas.end(), [&](const TRect& A) { return Meets(A, Reach); });
    };
    if (!Whole && !Touches(Changed) && !Touches(FMoved))
        return true;
    // At its own place the label is the search's first answer as long as
    // that place stays free; elsewhere a nearer place may have come free.
    if (Mark.Crowded || Mark.Over || Mark.TopLeft != Mark.Preferred)
        return false;
    if (MeetsTaken(Mine))
        return false;
    return !FInk.Inked(Mine.Intersected(FBounds));
}
