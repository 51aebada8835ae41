// The free-place search: the marks' places over the lesson's picture, kept
// from moment to moment while they stay right.

#include "PlaceSearch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

bool Meets(const TRect& A, const TRect& B) { return !A.Intersected(B).IsEmpty(); }

TRect Grown(const TRect& R, int By) { return {R.Left - By, R.Top - By, R.Right + By, R.Bottom + By}; }

} // namespace

TPlaceSearch::TPlaceSearch(TSize PictureSize, TInkMap& Ink)
    : FBounds{0, 0, PictureSize.Width, PictureSize.Height}, FInk(Ink)
{
}

const std::vector<TRect>& TPlaceSearch::Settle(const TWantedMarks& Wanted, const std::vector<TRect>& Changed,
                                               bool Whole)
{
    FMoved.clear();
    FTaken.clear();
    for (std::size_t Slot = 0; Slot < FMarks.size(); ++Slot)
        if (FMarks[Slot].Sprite && !Wanted[Slot].Sprite) {
            FMoved.push_back(FMarks[Slot].Rect());
            FMarks[Slot] = {};
        }
    for (std::size_t Slot = 0; Slot < FMarks.size(); ++Slot) {
        const TWanted& Want = Wanted[Slot];
        if (!Want.Sprite)
            continue;
        TMark& Old = FMarks[Slot];
        const bool Kept = Old.Sprite == Want.Sprite && Old.Preferred == Want.Preferred && Old.Fixed == Want.Fixed &&
                          Old.Reach == Want.Reach && StillPlaced(Old, Changed, Whole);
        if (!Kept) {
            const TMark New = Place(Want);
            if (!Old.Sprite || Old.Sprite != New.Sprite || Old.TopLeft != New.TopLeft ||
                Old.Crowded != New.Crowded) {
                if (Old.Sprite)
                    FMoved.push_back(Old.Rect());
                FMoved.push_back(New.Rect());
            }
            Old = New;
        }
        if (Old.Shown())
            FTaken.push_back(Old.Rect());
    }
    return FMoved;
}

const std::vector<TRect>& TPlaceSearch::Clear()
{
    FMoved.clear();
    for (TMark& Mark : FMarks)
        if (Mark.Sprite) {
            FMoved.push_back(Mark.Rect());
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

TMark TPlaceSearch::Place(const TWanted& Wanted)
{
    TMark Mark{Wanted.Sprite, Wanted.Preferred, Wanted.Preferred, Wanted.Fixed, Wanted.Reach, false};
    if (Wanted.Fixed || Free(Mark.Rect()))
        return Mark;
    // Over the area the search can reach, one bit a top-left place, set
    // where the label would cover something drawn: a row's ink spread left
    // over the label's width, then each row joined with those below it over
    // the label's height, doubling the reach at each pass.
    const int W = Wanted.Sprite->Width;
    const int H = Wanted.Sprite->Height;
    const TRect Area = Grown(Mark.Rect(), Wanted.Reach).Intersected(FBounds);
    const int AW = Area.Width();
    const int AH = Area.Height();
    if (AW < W || AH < H) {
        Mark.Crowded = true;
        return Mark;
    }
    const std::size_t Words = static_cast<std::size_t>(WordsFor(AW));
    FBlocked.resize(static_cast<std::size_t>(AH) * Words);
    const auto RowAt = [&](int Y) { return std::span<TBits>(FBlocked.data() + Y * Words, Words); };
    FInk.Refresh(Area);
    for (int Y = 0; Y < AH; ++Y) {
        const std::span<TBits> Row = RowAt(Y);
        FInk.InkBits(Area.Top + Y, Area.Left, AW, Row);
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
    // The places where the label would meet a mark placed before it.
    for (const TRect& Other : FTaken) {
        if (Other.IsEmpty())
            continue;
        const int FromX = std::max(0, Other.Left - W + 1 - Area.Left);
        const int ToX = std::min(AW - 1, Other.Right - 1 - Area.Left);
        if (FromX > ToX)
            continue;
        for (int Y = std::max(0, Other.Top - H + 1 - Area.Top); Y <= std::min(AH - 1, Other.Bottom - 1 - Area.Top);
             ++Y) {
            const std::span<TBits> Row = RowAt(Y);
            for (int X = FromX; X <= ToX;) {
                const int Part = X % kBitsPerWord;
                const int Count = std::min(kBitsPerWord - Part, ToX + 1 - X);
                Row[static_cast<std::size_t>(X / kBitsPerWord)] |= WordMask(Part, Count);
                X += Count;
            }
        }
    }
    // The nearest open place within the reach, ties going to the upper row,
    // then to the left: in each row, the open places nearest the label's own
    // column on either side.
    const int OwnX = Mark.TopLeft.X - Area.Left;
    const int OwnY = Mark.TopLeft.Y - Area.Top;
    const int Farthest = Wanted.Reach * Wanted.Reach;
    bool Found = false;
    TPoint Best;
    const auto Better = [&](int Dx, int Dy) {
        const int D = Dx * Dx + Dy * Dy;
        if (D > Farthest)
            return false;
        if (!Found)
            return true;
        const int BestD = Best.X * Best.X + Best.Y * Best.Y;
        return D < BestD || (D == BestD && (Dy < Best.Y || (Dy == Best.Y && Dx < Best.X)));
    };
    const auto Consider = [&](int X, int Dy) {
        if (X >= 0 && Better(X - OwnX, Dy)) {
            Best = {X - OwnX, Dy};
            Found = true;
        }
    };
    for (int Y = 0; Y + H <= AH; ++Y) {
        const std::span<const TBits> Row = RowAt(Y);
        Consider(LastOpen(Row, OwnX), Y - OwnY);
        Consider(FirstOpen(Row, OwnX + 1), Y - OwnY);
    }
    if (Found) {
        Mark.TopLeft = {Mark.TopLeft.X + Best.X, Mark.TopLeft.Y + Best.Y};
        return Mark;
    }
    // Nowhere free near: the label's strokes alone stand at its own place
    // when it has them and no other mark is there; else it waits, unseen.
    if (Wanted.Strokes && !MeetsTaken(Mark.Rect())) {
        Mark.Sprite = Wanted.Strokes;
        return Mark;
    }
    Mark.Crowded = true;
    return Mark;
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
    const int Before =
        Mark.Crowded ? Mark.Reach : static_cast<int>(std::ceil(std::sqrt(double(Dx * Dx + Dy * Dy))));
    const TRect Reach = Grown(
        TRect::FromSize(Mark.Preferred.X, Mark.Preferred.Y, Mark.Sprite->Width, Mark.Sprite->Height), Before);
    const auto Touches = [&](const std::vector<TRect>& Areas) {
        return std::any_of(Areas.begin(), Areas.end(), [&](const TRect& A) { return Meets(A, Reach); });
    };
    if (!Whole && !Touches(Changed) && !Touches(FMoved))
        return true;
    // At its own place the label is the search's first answer as long as
    // that place stays free; elsewhere a nearer place may have come free.
    if (Mark.Crowded || Mark.TopLeft != Mark.Preferred)
        return false;
    if (MeetsTaken(Mine))
        return false;
    return !FInk.Inked(Mine.Intersected(FBounds));
}
