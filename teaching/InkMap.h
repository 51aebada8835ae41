#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "Bitmap.h"
#include "Graphics.h"

// The teaching layer's ink map: rows of bits, one a pixel of the lesson's
// picture, set where something is drawn, so that a label's place is looked
// at 64 pixels at a time.

using TBits = std::uint64_t;
inline constexpr int kBitsPerWord = 64;
inline constexpr TBits kAllBits = ~TBits{0};

inline int WordsFor(int Bits) { return (Bits + kBitsPerWord - 1) / kBitsPerWord; }

// Count bits of a word (1 to 64), from bit From on.
inline TBits WordMask(int From, int Count)
{
    return (Count == kBitsPerWord ? kAllBits : (TBits{1} << Count) - 1) << From;
}

// The first clear bit of Row at From or after it, or -1.
inline int FirstOpen(std::span<const TBits> Row, int From)
{
    for (int I = From / kBitsPerWord; I < static_cast<int>(Row.size()); ++I) {
        TBits Open = ~Row[static_cast<std::size_t>(I)];
        if (I == From / kBitsPerWord)
            Open &= kAllBits << (From % kBitsPerWord);
        if (Open)
            return I * kBitsPerWord + std::countr_zero(Open);
    }
    return -1;
}

// The last clear bit of Row at To or before it, or -1.
inline int LastOpen(std::span<const TBits> Row, int To)
{
    for (int I = To / kBitsPerWord; I >= 0; --I) {
        TBits Open = ~Row[static_cast<std::size_t>(I)];
        if (I == To / kBitsPerWord && To % kBitsPerWord != kBitsPerWord - 1)
            Open &= (TBits{1} << (To % kBitsPerWord + 1)) - 1;
        if (Open)
            return I * kBitsPerWord + kBitsPerWord - 1 - std::countl_zero(Open);
    }
    return -1;
}

// Row[X] becomes the OR of Row[X] to Row[X + By]: bit X takes bit X + By, the
// bits beyond the row's end being set.
inline void OrShifted(std::span<TBits> Row, int By)
{
    const int Words = static_cast<int>(Row.size());
    if (Words == 1 && By < kBitsPerWord) {
        Row[0] |= (Row[0] >> By) | (kAllBits << (kBitsPerWord - By));
        return;
    }
    const int Whole = By / kBitsPerWord;
    const int Part = By % kBitsPerWord;
    const auto At = [&](int I) { return I < Words ? Row[static_cast<std::size_t>(I)] : kAllBits; };
    for (int I = 0; I < Words; ++I) {
        const TBits Low = At(I + Whole);
        const TBits High = At(I + Whole + 1);
        Row[static_cast<std::size_t>(I)] |= Part ? (Low >> Part) | (High << (kBitsPerWord - Part)) : Low;
    }
}

// The bits are kept in tiles of one word by kTileRows rows; the areas a
// moment changed make their tiles stale, and a stale tile is read from the
// picture only when a label looks at it.
class TInkMap {
public:
    // Every tile stale, no picture yet.
    explicit TInkMap(TSize PictureSize);

    // The picture the stale tiles are read from, from now on.
    void Look(const TBitmap& Picture) { FPicture = &Picture; }
    // The ink within Area may have changed.
    void MarkStale(const TRect& Area);
    // Brings the bits of the stale tiles within Area up to the picture.
    void Refresh(const TRect& Area);
    // Whether anything is drawn within Area (inside the picture).
    bool Inked(const TRect& Area);
    // Bits Left to Left + Count of row Y into Out, the bits beyond Count set:
    // of what is drawn, the picture and the layer over it, or (Picture
    // false) of the layer over it only. The tiles read must have been
    // refreshed.
    void InkBits(int Y, int Left, int Count, std::span<TBits> Out, bool Picture = true) const;

    // A layer shown over the picture (the highlight of θ set by hand), Zoom
    // times the picture's size, magnified pixel for pixel, or none: its
    // opaque pixels count as drawn from now on. Returns the areas of the
    // picture where they differ from the layer's last looked at.
    std::vector<TRect> LookOver(const TBitmap* Layer, int Zoom);
    // Whether a layer over the picture has opaque pixels within Area.
    bool OverInked(const TRect& Area) const;
    // Whether one is looked at.
    bool HasOver() const { return FHasOver; }

private:
    // Whether a bit of Plane is set within Area (inside the picture).
    bool AnySet(const std::vector<TBits>& Plane, const TRect& Area) const;

    static constexpr int kTileRows = 8;
    TRect FBounds;
    int FWords = 0;
    std::vector<TBits> FInk;
    std::vector<bool> FStale;
    const TBitmap* FPicture = nullptr;
    // The opaque pixels of the layer over the picture, as FInk's bits.
    std::vector<TBits> FOver;
    bool FHasOver = false;
};
