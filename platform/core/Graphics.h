#pragma once

#include <algorithm>
#include <cstdint>

// Colours, pen modes, brushes and the plain geometry of the drawing canvas.
// Nothing here knows a toolkit.

// A TColor keeps the byte order $00BBGGRR: red is the low byte. It is turned
// into a pixel value only where a pixel is written.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;

// One pixel of a bitmap: 0xAARRGGBB in a 32-bit word, alpha always 0xFF.
// In memory on a little-endian machine the bytes run B, G, R, A.
using TPixel = std::uint32_t;

inline constexpr TPixel kOpaque = 0xFF000000u;

// The $00BBGGRR colour as an opaque pixel value.
constexpr TPixel ColorToPixel(TColor Color)
{
    return kOpaque | ((Color & 0xFFu) << 16) | (Color & 0xFF00u) | ((Color >> 16) & 0xFFu);
}

// The binary raster modes, in their usual order (so pmNotXor is 15). Each one
// combines the pen colour P with the pixel D already on the bitmap, bit by bit.
enum TPenMode : std::uint8_t {
    pmBlack,       // 0
    pmWhite,       // all ones
    pmNop,         // D
    pmNot,         // ~D
    pmCopy,        // P
    pmNotCopy,     // ~P
    pmMergePenNot, // P | ~D
    pmMaskPenNot,  // P & ~D
    pmMergeNotPen, // ~P | D
    pmMaskNotPen,  // ~P & D
    pmMerge,       // P | D
    pmNotMerge,    // ~(P | D)
    pmMask,        // P & D
    pmNotMask,     // ~(P & D)
    pmXor,         // P ^ D
    pmNotXor,      // ~(P ^ D)
};

// Combines pen and pixel by the mode; both are 0x00RRGGBB here, the caller
// keeps the alpha byte.
constexpr std::uint32_t CombinePixel(TPenMode Mode, std::uint32_t P, std::uint32_t D)
{
    switch (Mode) {
    case pmBlack: return 0;
    case pmWhite: return ~0u;
    case pmNop: return D;
    case pmNot: return ~D;
    case pmCopy: return P;
    case pmNotCopy: return ~P;
    case pmMergePenNot: return P | ~D;
    case pmMaskPenNot: return P & ~D;
    case pmMergeNotPen: return ~P | D;
    case pmMaskNotPen: return ~P & D;
    case pmMerge: return P | D;
    case pmNotMerge: return ~(P | D);
    case pmMask: return P & D;
    case pmNotMask: return ~(P & D);
    case pmXor: return P ^ D;
    case pmNotXor: return ~(P ^ D);
    }
    return D;
}

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
};

// A brush follows the canvas' rules: colouring a clear brush makes it solid,
// and clearing a brush whitens it.
class TBrush {
public:
    TColor Color() const { return FColor; }
    TBrushStyle Style() const { return FStyle; }
    void SetColor(TColor Color)
    {
        FColor = Color;
        if (FStyle == bsClear)
            FStyle = bsSolid;
    }
    void SetStyle(TBrushStyle Style)
    {
        FStyle = Style;
        if (Style == bsClear)
            FColor = clWhite;
    }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSize&) const = default;
};

// A rectangle by its edges; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static constexpr TRect FromSize(int Left, int Top, int Width, int Height)
    {
        return {Left, Top, Left + Width, Top + Height};
    }
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int X, int Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
    constexpr TRect Intersected(const TRect& Other) const
    {
        return {std::max(Left, Other.Left), std::max(Top, Other.Top), std::min(Right, Other.Right),
                std::min(Bottom, Other.Bottom)};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr TRect United(const TRect& Other) const
    {
        if (Other.IsEmpty())
            return *this;
        if (IsEmpty())
            return Other;
        return {std::min(Left, Other.Left), std::min(Top, Other.Top), std::max(Right, Other.Right),
                std::max(Bottom, Other.Bottom)};
    }
    bool operator==(const TRect&) const = default;
};
