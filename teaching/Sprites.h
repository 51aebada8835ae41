#pragma once

#include <string_view>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Formulas.h"
#include "Graphics.h"

// The teaching layer's glyph sprites: the pictures of its marks, the labels
// made from the canvas's glyph tables with a white halo about their letters
// and the ticks as plain lines, each made once and kept.

// Where a sprite shows nothing.
inline constexpr TPixel kClear = 0;
// A label's letters, and the white halo about them.
inline constexpr TPixel kLabelInk = 0xFF202020u;
inline constexpr TPixel kLabelHalo = 0xFFFFFFFFu;

// The inked box of Text in the labels' face, from the pen's start at the top
// of the cell, and how far the pen moves over it.
TRect InkBox(std::string_view Text, int& Advance);

// One mark's pixels: opaque where it shows, kClear elsewhere.
struct TSprite {
    int Width = 0;
    int Height = 0;
    std::vector<TPixel> Pixels;
};

// What the labels read, in the language shown.
struct TLabelWords {
    // The headings of steps 1 to 4.
    std::array<std::string, 4> Headings;
    // The names of the origin, the point P and the foot H.
    std::string Origin;
    std::string Point;
    std::string Foot;
    bool AngleInRadians = false;
};

// Every sprite lives as long as the cache; the references it hands out stay
// valid.
class TSprites {
public:
    // Scale: each pixel of a label (letters and halo) drawn as a Scale x Scale
    // block; the ticks stay one pixel wide, as they mark the picture.
    // HeadingWidths: the widest the heading of each step 1 to 4 stands, in
    // pixels; a longer one is wrapped onto further lines (0: one line).
    explicit TSprites(TLabelWords Words, int Scale = 1, std::array<int, 4> HeadingWidths = {});

    int Scale() const { return FScale; }

    // Text's letters, dark on their white halo.
    const TSprite& Text(const std::string& Text);
    // A solid dark rectangle.
    const TSprite& Line(int Width, int Height);
    // "θ = " and the angle of lesson point Index.
    const TSprite& Readout(int Index);
    // The heading of Step, 1 to 4.
    const TSprite& Heading(int Step);
    const TSprite& OriginName() { return Named(FOriginName, FWords.Origin); }
    const TSprite& PointName() { return Named(FPointName, FWords.Point); }
    const TSprite& FootName() { return Named(FFootName, FWords.Foot); }

private:
    // Label's sprite, looked up once into Kept.
    const TSprite& Named(const TSprite*& Kept, const std::string& Label);
    // The lines' letters one under the other, dark on their white halo,
    // magnified Scale times.
    const TSprite& Lines(const std::string& Key, const std::vector<std::string>& Lines);

    TLabelWords FWords;
    int FScale = 1;
    std::array<int, 4> FHeadingWidths{};
    std::unordered_map<std::string, std::unique_ptr<TSprite>> FSprites;
    std::array<const TSprite*, 4> FHeadings{};
    std::array<const TSprite*, kPointCount + 1> FReadouts{};
    const TSprite* FOriginName = nullptr;
    const TSprite* FPointName = nullptr;
    const TSprite* FFootName = nullptr;
};
