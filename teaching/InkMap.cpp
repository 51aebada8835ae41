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
    TBits Bits = 0;
    int X = 0;
#if defined(__SSE2__)
    // Four pixels at a time: blank is all ones, and a lane's sign bit tells.
    const __m128i Blank = _mm_set1_epi32(-1);
    for (; X + 4 <= Count; X += 4) {
        const __m128i Four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pixels + X));
        // Each sign bit is 1 for a blank lane, so the inversion gives 1 for drawn; the mask drops
        // the int's other bits, which the inversion also set.
        const int Same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(Four, Blank)));
        Bits |= TBits(~Same & 0xF) << X;
    }
#endif
    for (; X < Count; ++X)
        Bits |= TBits{Pixels[X] != kBlank} << X;
    return Bits;
}

} // namespace

// FStale has a tile for a last band of fewer than kTileRows rows: height 20 gives (20 + 7) / 8 = 3
// bands.
TInkMap::TInkMap(TSize PictureSize)
    : FBounds{0, 0, PictureSize.Width, PictureSize.Height}, FWords(WordsFor(PictureSize.Width)),
      FInk(static_cast<std::size_t>(FWords) * std::max(PictureSize.Height, 0), TBits{0}),
      FStale(static_cast<std::size_t>(FWords) * ((std::max(PictureSize.Height, 0) + kTileRows - 1) / kTileRows),
             true)
{
}

void TInkMap::MarkStale(const TRect& Wanted)
{
    const TRect Area = Wanted.Intersected(FBounds);
    if (Area.IsEmpty())
        return;
    // Bottom and Right lie just outside Area, so an area ending at row 8 stays in tile row 0.
    for (int Row = Area.Top / kTileRows; Row <= (Area.Bottom - 1) / kTileRows; ++Row)
        for (int Word = Area.Left / kBitsPerWord; Word <= (Area.Right - 1) / kBitsPerWord; ++Word)
            FStale[static_cast<std::size_t>(Row) * FWords + Word] = true;
}

void TInkMap::Refresh(const TRect& Wanted)
{
    const TRect Area = Wanted.Intersected(FBounds);
    // Without a picture the tiles stay stale, so a later call still reads them.
    if (Area.IsEmpty() || !FPicture)
        return;
    for (int Row = Area.Top / kTileRows; Row <= (Area.Bottom - 1) / kTileRows; ++Row)
        for (int Word = Area.Left / kBitsPerWord; Word <= (Area.Right - 1) / kBitsPerWord; ++Word) {
            const std::size_t Tile = static_cast<std::size_t>(Row) * FWords + Word;
            if (!FStale[Tile])
                continue;
            FStale[Tile] = false;
            const int Left = Word * kBitsPerWord;
            // The last word may reach past the picture; its spare bits stay 0.
            const int Right = std::min(Left + kBitsPerWord, FBounds.Right);
            for (int Y = Row * kTileRows; Y < std::min((Row + 1) * kTileRows, FBounds.Bottom); ++Y)
                FInk[static_cast<std::size_t>(Y) * FWords + Word] =
                    DrawnBits(FPicture->ScanLine(Y) + Left, Right - Left);
        }
}

void TInkMap::InkBits(int Y, int Left, int Count, std::span<TBits> Out) const
{
    const int Words = static_cast<int>(Out.size());
    const TBits* Row = FInk.data() + static_cast<std::size_t>(Y) * FWords;
    const int Part = Left % kBitsPerWord;
    for (int I = 0; I < Words; ++I) {
        const int From = Left / kBitsPerWord + I;
        // Past the row's end bits read as 0, not as the next row's first word.
        const TBits Low = From < FWords ? Row[From] : 0;
        const TBits High = From + 1 < FWords ? Row[From + 1] : 0;
        // Left 70 gives Part 6: 58 bits of word 1, then 6 of word 2. Part 0 goes apart because a
        // shift by 64 is undefined.
        Out[static_cast<std::size_t>(I)] = Part ? (Low >> Part) | (High << (kBitsPerWord - Part)) : Low;
    }
    // Count 70 leaves Tail 6, so bits 6 to 63 of the last word are set and a search for open bits
    // passes them by.
    if (const int Tail = Count % kBitsPerWord)
        Out.back() |= kAllBits << Tail;
}

bool TInkMap::Inked(const TRect& Area)
{
    // Refresh clips to the picture but the loops below do not, so Area must lie inside it.
    Refresh(Area);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        const TBits* Row = FInk.data() + static_cast<std::size_t>(Y) * FWords;
        for (int X = Area.Left; X < Area.Right;) {
            const int Part = X % kBitsPerWord;
            const int Count = std::min(kBitsPerWord - Part, Area.Right - X);
            if (Row[X / kBitsPerWord] & WordMask(Part, Count))
                return true;
            X += Count;
        }
    }
    return false;
}
