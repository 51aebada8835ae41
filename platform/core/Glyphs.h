#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The face the canvas writes with, as a table of 1-bit glyphs, so that a
// label is the same pixels on every platform whatever fonts it has.

// One character's glyph: its inked pixels as a mask placed relative to the
// pen position at the top of the text cell, and how far the pen then moves.
struct TGlyph {
    char32_t Code = 0;
    // The mask's top-left pixel, from the pen position (X) and the top of the cell (Y).
    std::int8_t Left = 0;
    std::int8_t Top = 0;
    std::uint8_t Width = 0;
    std::uint8_t Height = 0;
    std::uint8_t Advance = 0;
    // Where the mask starts in TGlyphFace::Bits: Height rows of (Width + 7) / 8
    // bytes, the leftmost pixel in the top bit of a row's first byte.
    std::uint32_t Offset = 0;

    bool Inked(int X, int Y, const std::uint8_t* Bits) const
    {
        const std::uint8_t Row = Bits[Offset + static_cast<std::size_t>(Y) * ((Width + 7) / 8) + X / 8];
        return (Row >> (7 - X % 8)) & 1u;
    }
};

struct TGlyphFace {
    // The table's own name, and the face it was drawn from. A table drawn
    // from a licensed face is a derived font program: IPAMincho's licence
    // forbids the original's name in its name.
    const char* Name = "";
    const char* Source = "";
    int PixelSize = 0;
    // From the top of the text cell to the baseline, and the cell's height.
    int Ascent = 0;
    int Height = 0;
    // Sorted by Code.
    const TGlyph* Glyphs = nullptr;
    std::size_t GlyphCount = 0;
    const std::uint8_t* Bits = nullptr;
    // Drawn for a character the table lacks.
    char32_t Replacement = U'?';

    // The glyph of Code, or the replacement's when the face lacks it.
    const TGlyph& Find(char32_t Code) const;
};

// The Mincho face at 12 pixels, unsmoothed and fully hinted: printable ASCII,
// the full-width forms U+FF01 to U+FF5E, the ideographic space and θ.
extern const TGlyphFace kMinchoFace;

// The same face at 16 pixels for the teaching layer's labels: the above, and
// the degree sign, π, the minus sign and the Japanese of the steps' captions
// and hints (platform/core/MinchoLabelGlyphs.cpp, from glyph_table_gen labels);
// O and l come from the proportional face, which tells them from 0 and 1.
extern const TGlyphFace kMinchoLabelFace;

// Calls Visit(Code) for each character of UTF-8 text; a malformed byte
// counts as the character U+FFFD.
template <typename TVisit> void ForEachCodePoint(std::string_view Text, TVisit&& Visit)
{
    constexpr char32_t kMalformed = 0xFFFD;
    std::size_t I = 0;
    while (I < Text.size()) {
        const auto Lead = static_cast<unsigned char>(Text[I]);
        const int Length = Lead < 0x80           ? 1
                           : (Lead >> 5) == 0x6  ? 2
                           : (Lead >> 4) == 0xE  ? 3
                           : (Lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (Length == 0 || I + Length > Text.size()) {
            Visit(kMalformed);
            ++I;
            continue;
        }
        char32_t Code = Length == 1 ? Lead : Lead & (0x7Fu >> Length);
        bool Valid = true;
        for (int K = 1; K < Length; ++K) {
            const auto Next = static_cast<unsigned char>(Text[I + K]);
            Valid = Valid && (Next >> 6) == 0x2;
            Code = (Code << 6) | (Next & 0x3Fu);
        }
        Visit(Valid ? Code : kMalformed);
        I += Valid ? Length : 1;
    }
}
