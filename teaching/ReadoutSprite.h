#pragma once

#include <array>
#include <string>
#include <vector>

#include "Glyphs.h"
#include "Sprites.h"

// The readout of an angle set by hand as one sprite: its letters in a colour
// of choice on the labels' white halo, made from the labels' glyph sprites,
// with the two signs of an exact value the labels' face lacks (√ and ≈)
// taken from a table of their own at the same size.
class TReadoutSprite {
public:
    TReadoutSprite();

    // Text's sprite, its letters in Ink; valid until the next call.
    const TSprite& Text(const std::string& Text, TPixel Ink);

private:
    // Where a piece's sprite goes, from the pen's start at the top of the
    // text cell.
    struct TPlaced {
        const TSprite* Sprite;
        int Left;
        int Top;
    };
    void PlaceRun(const std::string& Run, int& PenX, std::vector<TPlaced>& Placed);

    TSprites FSprites;
    // The labels' halo, in pixels about each letter.
    int FHalo = 0;
    // The signs' sprites, in the order of their glyphs.
    std::array<TSprite, 2> FSigns;
    std::string FText;
    TPixel FInk = 0;
    TSprite FSprite;
};
