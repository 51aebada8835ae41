// The readout's sprite: the labels' glyph sprites set side by side, with the
// signs the labels' face lacks, on one white halo.

#include "ReadoutSprite.h"

#include <algorithm>
#include <string_view>

namespace {

// √ and ≈ of IPAMincho at 16 pixels, unsmoothed and fully hinted, as
// glyph_table_gen draws the labels' face, which lacks them. Once that face
// has them, they are taken from it and this table is not used.
// clang-format off
constexpr std::uint8_t kSignBits[] = {
    // U+221A
    0x03, 0xFE, 0x02, 0x00, 0x02, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00,
    0x08, 0x00, 0x88, 0x00, 0x88, 0x00, 0xD0, 0x00, 0xD0, 0x00, 0x50, 0x00,
    0x20, 0x00, 0x20, 0x00, 0x40, 0x00,
    // U+2248
    0xE4, 0x18, 0x00, 0x64, 0x98,
};
constexpr TGlyph kSignGlyphs[] = {
    {0x221A, 1, 0, 15, 15, 16, 0},
    {0x2248, 1, 6, 6, 5, 8, 30},
};
// clang-format on
constexpr const char* kSignTexts[] = {"√", "≈"};

const TGlyphFace kSignFace{"TorumikaMincho16", "IPAMincho", 16, 14, 18, kSignGlyphs, 2, kSignBits};

bool FaceHas(const TGlyphFace& Face, char32_t Code) { return Face.Find(Code).Code == Code; }

constexpr TPixel kHaloWhite = 0xFFFFFFFFu;
constexpr std::string_view kWideSpace = "　";
// The labels' face gives the degree sign a whole cell, its ink at the left:
// before the ideographic space of the Japanese readout it keeps it, but
// before Latin text (", sin θ") it takes its ink and a figure's side
// bearing, as a proportional face sets it, so that no gap reads as a space
// before the comma.
constexpr std::string_view kDegree = "°";

} // namespace

TReadoutSprite::TReadoutSprite() : FSprites(TLabelWords{})
{
    // The labels' halo: how far a letter's sprite reaches beyond its ink.
    const TGlyph& One = kMinchoLabelFace.Find(U'1');
    FHalo = (FSprites.Text("1").Width - One.Width) / 2;
    for (std::size_t I = 0; I < FSigns.size(); ++I) {
        const TGlyph& Glyph = kSignGlyphs[I];
        TSprite& Sign = FSigns[I];
        Sign.Width = Glyph.Width + 2 * FHalo;
        Sign.Height = Glyph.Height + 2 * FHalo;
        Sign.Pixels.assign(static_cast<std::size_t>(Sign.Width) * Sign.Height, kClear);
        const auto At = [&](int X, int Y) -> TPixel& { return Sign.Pixels[std::size_t(Y) * Sign.Width + X]; };
        // The halo: every pixel as near an inked one as the labels' reach;
        // then the ink.
        const int Reach = FHalo * FHalo + 1;
        for (int R = 0; R < Glyph.Height; ++R)
            for (int C = 0; C < Glyph.Width; ++C) {
                if (!Glyph.Inked(C, R, kSignBits))
                    continue;
                for (int Dy = -FHalo; Dy <= FHalo; ++Dy)
                    for (int Dx = -FHalo; Dx <= FHalo; ++Dx)
                        if (Dx * Dx + Dy * Dy <= Reach)
                            At(C + FHalo + Dx, R + FHalo + Dy) = kHaloWhite;
            }
        for (int R = 0; R < Glyph.Height; ++R)
            for (int C = 0; C < Glyph.Width; ++C)
                if (Glyph.Inked(C, R, kSignBits))
                    At(C + FHalo, R + FHalo) = kOpaque;
    }
}

void TReadoutSprite::PlaceRun(const std::string& Run, int& PenX, std::vector<TPlaced>& Placed)
{
    // A word at a time, so that the sprites kept are of words that come
    // again ("sin", "120°", "0.866") rather than of every readout.
    std::size_t From = 0;
    while (From < Run.size()) {
        // A word ends after a space, or after an ideographic one.
        const std::size_t Space = Run.find(' ', From);
        const std::size_t Wide = Run.find(kWideSpace, From);
        const std::size_t End = Wide < Space                 ? Wide + kWideSpace.size()
                                : Space == std::string::npos ? Run.size()
                                                             : Space + 1;
        std::size_t WordEnd = End;
        bool NarrowDegree = false;
        if (const std::size_t Degree = Run.find(kDegree, From); Degree < End) {
            const std::size_t After = Degree + kDegree.size();
            if (After < Run.size() && Run.compare(After, kWideSpace.size(), kWideSpace) != 0) {
                WordEnd = After;
                NarrowDegree = true;
            }
        }
        const std::string Word = Run.substr(From, WordEnd - From);
        From += Word.size();
        // The word's inked box from its pen start, as its sprite is cut.
        int Advance = 0;
        const TRect Ink = InkBox(Word, Advance);
        if (!Ink.IsEmpty())
            Placed.push_back({&FSprites.Text(Word), PenX + Ink.Left - FHalo, Ink.Top - FHalo});
        if (NarrowDegree) {
            const TGlyph& Degree = kMinchoLabelFace.Find(U'°');
            Advance += Degree.Left + Degree.Width + kMinchoLabelFace.Find(U'0').Left - Degree.Advance;
        }
        PenX += Advance;
    }
}

const TSprite& TReadoutSprite::Text(const std::string& Text, TPixel Ink)
{
    if (Text == FText && Ink == FInk)
        return FSprite;
    FText = Text;
    FInk = Ink;
    // The text in runs the labels' face draws, split at the signs it lacks.
    std::vector<TPlaced> Placed;
    int PenX = 0;
    std::size_t From = 0;
    while (From <= Text.size()) {
        std::size_t Next = Text.size();
        std::size_t Sign = 0;
        for (std::size_t I = 0; I < FSigns.size(); ++I)
            if (const std::size_t At = Text.find(kSignTexts[I], From);
                At < Next && !FaceHas(kMinchoLabelFace, kSignGlyphs[I].Code)) {
                Next = At;
                Sign = I;
            }
        PlaceRun(Text.substr(From, Next - From), PenX, Placed);
        if (Next == Text.size())
            break;
        const TGlyph& Glyph = kSignGlyphs[Sign];
        Placed.push_back({&FSigns[Sign], PenX + Glyph.Left - FHalo, Glyph.Top - FHalo});
        PenX += Glyph.Advance;
        From = Next + std::char_traits<char>::length(kSignTexts[Sign]);
    }
    // One sprite holding every piece: their halos first, then their letters,
    // so that no halo covers a neighbour's letter.
    TRect Box;
    for (const TPlaced& P : Placed)
        Box = Box.United(TRect::FromSize(P.Left, P.Top, P.Sprite->Width, P.Sprite->Height));
    FSprite.Width = Box.Width();
    FSprite.Height = Box.Height();
    FSprite.Pixels.assign(static_cast<std::size_t>(FSprite.Width) * FSprite.Height, kClear);
    for (const bool Letters : {false, true})
        for (const TPlaced& P : Placed)
            for (int Y = 0; Y < P.Sprite->Height; ++Y)
                for (int X = 0; X < P.Sprite->Width; ++X) {
                    const TPixel Pixel = P.Sprite->Pixels[std::size_t(Y) * P.Sprite->Width + X];
                    if (Pixel == kClear || (Letters && Pixel == kHaloWhite))
                        continue;
                    FSprite
                        .Pixels[std::size_t(Y + P.Top - Box.Top) * FSprite.Width + (X + P.Left - Box.Left)] =
                        Letters ? Ink : kHaloWhite;
                }
    return FSprite;
}
