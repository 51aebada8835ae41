// The ink map: which pixels of the lesson's picture are drawn, read from the
// picture a tile at a time as labels look at them.

#include "InkMap.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The lesson's picture is white where nothing is drawn.
constexpr TPixel kBlank = 0xFFFFFFFFu;

// Bit X set where Pixels[X] is not blank, for Count (at most 64) pixels.
TBits DrawnBits(const TPixel* Pixels, int Count)
{
    // Bits from Count up stay clear, so the padding past the picture's right edge in a row's last
    // word never counts as ink.
    TBits Bits = 0;
    int X = 0;
#if defined(__SSE2__)
    // Four pixels at a time: blank is all ones, and a lane's sign bit tells.
    const __m128i Blank = _mm_set1_epi32(-1);
    // Stops while fewer than four pixels are left, so the load never reads past Count.
    for (; X + 4 <= Count; X += 4) {
        const __m128i Four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pixels + X));
        // Equal lanes come out as all ones, so Same has a bit for each blank pixel. If only the
        // third of the four is drawn, Same is 1011 in binary and ~Same & 0xF is 0100.
        const int Same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(Four, Blank)));
        // Widened to 64 bits before the shift, since X can reach 60.
        Bits |= TBits(~Same & 0xF) << X;
    }
#endif
    // Takes the last one to three pixels, or the whole span where SSE2 is not compiled in.
    for (; X < Count; ++X)
        Bits |= TBits{Pixels[X] != kBlank} << X;
    return Bits;
}

} // namespace

// A picture 100 wide and 20 high gets 2 words a row and 3 rows of tiles, the last covering only 4
// pixel rows. A negative height counts as none.
TInkMap::TInkMap(TSize PictureSize)
    : FBounds{0, 0, PictureSize.Width, PictureSize.Height}, FWords(WordsFor(PictureSize.Width)),
      FInk(static_cast<std::size_t>(FWords) * std::max(PictureSize.Height, 0), TBits{0}),
      FStale(static_cast<std::size_t>(FWords) *
                 ((std::max(PictureSize.Height, 0) + kTileRows - 1) / kTileRows),
             true)
{
}

void TInkMap::MarkStale(const TRect& Wanted)
{
    const TRect Area = Wanted.Intersected(FBounds);
    if (Area.IsEmpty())
        return;
    // Right and Bottom are exclusive, hence the - 1: an area from row 5 to Bottom 16 touches tile
    // rows 0 and 1, not 2.
    for (int Row = Area.Top / kTileRows; Row <= (Area.Bottom - 1) / kTileRows; ++Row)
        for (int Word = Area.Left / kBitsPerWord; Word <= (Area.Right - 1) / kBitsPerWord; ++Word)
            FStale[static_cast<std::size_t>(Row) * FWords + Word] = true;
}

void TInkMap::Refresh(const TRect& Wanted)
{
    const TRect Area = Wanted.Intersected(FBounds);
    // Without a picture the tiles stay stale, to be read once Look has supplied one.
    if (Area.IsEmpty() || !FPicture)
        return;
    for (int Row = Area.Top / kTileRows; Row <= (Area.Bottom - 1) / kTileRows; ++Row)
        for (int Word = Area.Left / kBitsPerWord; Word <= (Area.Right - 1) / kBitsPerWord; ++Word) {
            const std::size_t Tile = static_cast<std::size_t>(Row) * FWords + Word;
            if (!FStale[Tile])
                continue;
            FStale[Tile] = false;
            const int Left = Word * kBitsPerWord;
            // The last word may be partly filled: at a width of 100, word 1 reads only pixels 64
            // to 99.
            const int Right = std::min(Left + kBitsPerWord, FBounds.Right);
            for (int Y = Row * kTileRows; Y < std::min((Row + 1) * kTileRows, FBounds.Bottom); ++Y)
                FInk[static_cast<std::size_t>(Y) * FWords + Word] =
                    DrawnBits(FPicture->ScanLine(Y) + Left, Right - Left);
        }
}

void TInkMap::InkBits(int Y, int Left, int Count, std::span<TBits> Out, bool Picture) const
{
    const int Words = static_cast<int>(Out.size());
    const std::size_t First = static_cast<std::size_t>(Y) * FWords;
    const TBits* Ink = FInk.data() + First;
    const TBits* Over = FHasOver ? FOver.data() + First : nullptr;
    // Word From of the row, of what is asked for.
    const auto At = [&](int From) {
        // The last word asked for may need its upper bits from beyond the row, which read as
        // clear.
        if (From >= FWords)
            return TBits{0};
        return (Picture ? Ink[From] : 0) | (Over ? Over[From] : 0);
    };
    // With Left 70 and Count 100, Part is 6: each word out joins the upper 58 bits of one stored
    // word to the lowest 6 of the next. When Part is 0 the word is copied, as a shift by 64 would
    // be undefined.
    const int Part = Left % kBitsPerWord;
    for (int I = 0; I < Words; ++I) {
        const int From = Left / kBitsPerWord + I;
        const TBits Low = At(From);
        const TBits High = At(From + 1);
        Out[static_cast<std::size_t>(I)] = Part ? (Low >> Part) | (High << (kBitsPerWord - Part)) : Low;
    }
    // With Count 100, Tail is 36 and bits 36 to 63 of the last word are set. This relies on Out
    // holding exactly the words Count needs.
    if (const int Tail = Count % kBitsPerWord)
        Out.back() |= kAllBits << Tail;
}

std::vector<TRect> TInkMap::LookOver(const TBitmap* Layer, int Zoom)
{
    // A layer of the wrong size is treated as none, so the bits of an earlier layer are cleared
    // below and reported as changed.
    if (Layer &&
        (Zoom < 1 || Layer->Width() != FBounds.Right * Zoom || Layer->Height() != FBounds.Bottom * Zoom))
        Layer = nullptr;
    if (!Layer && !FHasOver)
        return {};
    // Allocates on the first layer only; the new bits are clear, so everything opaque in that
    // layer is reported.
    FOver.resize(FInk.size(), TBits{0});
    // Where the bits differ, a word of a row at a time, joined along the
    // row and with the rows below where they span the same words.
    std::vector<TRect> Changed;
    for (int Y = 0; Y < FBounds.Bottom; ++Y) {
        const TPixel* Pixels = Layer ? Layer->ScanLine(Y * Zoom) : nullptr;
        int RunFrom = -1;
        // Runs one step past the last word, where Differs stays false, to close a run that reaches
        // the row's end.
        for (int Word = 0; Word <= FWords; ++Word) {
            bool Differs = false;
            if (Word < FWords) {
                TBits Bits = 0;
                if (Pixels) {
                    const int Left = Word * kBitsPerWord;
                    const int Count = std::min(kBitsPerWord, FBounds.Right - Left);
                    // A pixel counts as opaque when its top byte is not zero; one pixel, the top
                    // left, is sampled from each Zoom by Zoom block.
                    for (int X = 0; X < Count; ++X)
                        Bits |= TBits{(Pixels[static_cast<std::ptrdiff_t>(Left + X) * Zoom] >> 24) != 0} << X;
                }
                TBits& Kept = FOver[static_cast<std::size_t>(Y) * FWords + Word];
                Differs = Kept != Bits;
                Kept = Bits;
            }
            if (Differs && RunFrom < 0)
                RunFrom = Word;
            if (!Differs && RunFrom >= 0) {
                const TRect Run{RunFrom * kBitsPerWord, Y, std::min(Word * kBitsPerWord, FBounds.Right),
                                Y + 1};
                // Only the latest rectangle is tried, so rows with two separate runs each add
                // their own rectangles.
                if (!Changed.empty() && Changed.back().Left == Run.Left &&
                    Changed.back().Right == Run.Right && Changed.back().Bottom == Y)
                    Changed.back().Bottom = Y + 1;
                else
                    Changed.push_back(Run);
                RunFrom = -1;
            }
        }
    }
    FHasOver = Layer != nullptr;
    return Changed;
}

// Testing FHasOver first also keeps AnySet away from FOver while it is still empty.
bool TInkMap::OverInked(const TRect& Area) const { return FHasOver && AnySet(FOver, Area); }

bool TInkMap::Inked(const TRect& Area)
{
    // FInk may be out of date until its tiles are refreshed; FOver is kept current by LookOver and
    // needs no such step.
    Refresh(Area);
    return AnySet(FInk, Area) || OverInked(Area);
}

bool TInkMap::AnySet(const std::vector<TBits>& Plane, const TRect& Area) const
{
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        const TBits* Row = Plane.data() + static_cast<std::size_t>(Y) * FWords;
        for (int X = Area.Left; X < Area.Right;) {
            const int Part = X % kBitsPerWord;
            // Cuts the span at word boundaries: X from 60 to 70 is tested as 4 bits of one word,
            // then 6 of the next.
            const int Count = std::min(kBitsPerWord - Part, Area.Right - X);
            if (Row[X / kBitsPerWord] & WordMask(Part, Count))
                return true;
            X += Count;
        }
    }
    return false;
}
