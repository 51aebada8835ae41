// The glyph sprites: the labels' pixels from the glyph tables, the ticks'
// lines, each kept once made.

#include "Sprites.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "Glyphs.h"
#include "LineBreak.h"
#include "TeachingLayer.h"

namespace {

// The white halo about each glyph.
constexpr int kHaloPixels = 2;

constexpr TPixel kTickInk = 0xFF000000u;

// The measure Heading hands to WrapLines: the width of the ink, not the pen's advance, because a
// sprite is sized by its ink.
int InkWidth(std::string_view Text)
{
    int Advance = 0;
    return InkBox(Text, Advance).Width();
}

} // namespace

// A Scale below 1 is raised to 1, so the divisions by FScale in Lines and Heading never divide by
// zero.
TSprites::TSprites(TLabelWords Words, int Scale, std::array<int, 4> HeadingWidths)
    : FWords(std::move(Words)), FScale(std::max(Scale, 1)), FHeadingWidths(HeadingWidths)
{
}

// Advance is set afresh, not added to. A glyph's Left shifts its ink from the pen, so the box need
// not start at 0.
TRect InkBox(std::string_view Text, int& Advance)
{
    TRect Ink;
    Advance = 0;
    ForEachCodePoint(Text, [&](char32_t Code) {
        const TGlyph& Glyph = kMinchoLabelFace.Find(Code);
        Ink = Ink.United(TRect::FromSize(Advance + Glyph.Left, Glyph.Top, Glyph.Width, Glyph.Height));
        Advance += Glyph.Advance;
    });
    return Ink;
}

// The "T" keeps texts apart from headings ("H") and ticks ("L") in the one map: the text "L1x5" is
// kept as "TL1x5".
const TSprite& TSprites::Text(const std::string& Text) { return Lines("T" + Text, {Text}); }

// Works in two passes: the first measures the ink of all lines to size the buffer, the second sets
// the pixels. Halo, ink, holes and magnifying then follow in that order. Text without ink gives a
// 0 x 0 sprite, which is kept too.
const TSprite& TSprites::Lines(const std::string& Key, const std::vector<std::string>& Lines)
{
    if (const auto Found = FSprites.find(Key); Found != FSprites.end())
        return *Found->second;
    const TGlyphFace& Face = kMinchoLabelFace;
    // The ink of every line, each a cell's height under the one before.
    TRect Ink;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        int Advance = 0;
        TRect Line = InkBox(Lines[I], Advance);
        // A blank line adds nothing to the box, but its index still counts, so the lines after it
        // keep their distance.
        if (Line.IsEmpty())
            continue;
        const int Down = static_cast<int>(I) * Face.Height;
        Ink = Ink.United({Line.Left, Line.Top + Down, Line.Right, Line.Bottom + Down});
    }
    auto Sprite = std::make_unique<TSprite>();
    if (!Ink.IsEmpty()) {
        // The margin on each side lets the halo be written without bounds checks: ink 10 pixels
        // wide gives W = 14, with ink in columns 2 to 11.
        const int W = Ink.Width() + 2 * kHaloPixels;
        const int H = Ink.Height() + 2 * kHaloPixels;
        std::vector<TPixel> Pixels(static_cast<std::size_t>(W) * H, kClear);
        const auto At = [&](int X, int Y) -> TPixel& { return Pixels[static_cast<std::size_t>(Y) * W + X]; };
        // The ink, then the halo: every pixel within kHaloPixels of ink.
        std::vector<TPoint> Inked;
        // The pen must move here just as in InkBox, or ink would fall outside the measured box.
        for (std::size_t I = 0; I < Lines.size(); ++I) {
            const int Down = static_cast<int>(I) * Face.Height;
            int PenX = 0;
            ForEachCodePoint(Lines[I], [&](char32_t Code) {
                const TGlyph& Glyph = Face.Find(Code);
                for (int R = 0; R < Glyph.Height; ++R)
                    for (int C = 0; C < Glyph.Width; ++C)
                        if (Glyph.Inked(C, R, Face.Bits))
                            Inked.push_back({PenX + Glyph.Left + C - Ink.Left + kHaloPixels,
                                             Down + Glyph.Top + R - Ink.Top + kHaloPixels});
                PenX += Glyph.Advance;
            });
        }
        // The limit is 5, not 4, for a rounder halo: offset (2, 1) gives 4 + 1 = 5 and is in, (2,
        // 2) gives 8 and is out.
        constexpr int kReach = kHaloPixels * kHaloPixels + 1;
        for (const TPoint P : Inked)
            for (int Dy = -kHaloPixels; Dy <= kHaloPixels; ++Dy)
                for (int Dx = -kHaloPixels; Dx <= kHaloPixels; ++Dx)
                    if (Dx * Dx + Dy * Dy <= kReach)
                        At(P.X + Dx, P.Y + Dy) = kLabelHalo;
        // Only after every halo is down, since the halo of one ink pixel covers its inked
        // neighbours.
        for (const TPoint P : Inked)
            At(P.X, P.Y) = kLabelInk;
        // The holes of the letters (the ring of an O) take the halo too, so
        // that no line of the picture shows through a letter: whatever the
        // outside cannot reach.
        std::vector<bool> Outside(Pixels.size(), false);
        std::vector<TPoint> Pending;
        // Marked when pushed, so no pixel is pending twice. Callers keep X and Y inside the
        // buffer.
        const auto Reach = [&](int X, int Y) {
            const std::size_t I = static_cast<std::size_t>(Y) * W + X;
            if (Pixels[I] == kClear && !Outside[I]) {
                Outside[I] = true;
                Pending.push_back({X, Y});
            }
        };
        // The fill starts from all four edges, as the halo touches them and can cut the clear
        // pixels outside into separate parts.
        for (int X = 0; X < W; ++X) {
            Reach(X, 0);
            Reach(X, H - 1);
        }
        for (int Y = 0; Y < H; ++Y) {
            Reach(0, Y);
            Reach(W - 1, Y);
        }
        while (!Pending.empty()) {
            const TPoint P = Pending.back();
            Pending.pop_back();
            if (P.X > 0)
                Reach(P.X - 1, P.Y);
            if (P.X + 1 < W)
                Reach(P.X + 1, P.Y);
            if (P.Y > 0)
                Reach(P.X, P.Y - 1);
            if (P.Y + 1 < H)
                Reach(P.X, P.Y + 1);
        }
        for (std::size_t I = 0; I < Pixels.size(); ++I)
            if (Pixels[I] == kClear && !Outside[I])
                Pixels[I] = kLabelHalo;
        // Magnified, each pixel a block.
        const int S = FScale;
        Sprite->Width = W * S;
        Sprite->Height = H * S;
        Sprite->Pixels.resize(static_cast<std::size_t>(W) * H * S * S);
        for (int Y = 0; Y < H * S; ++Y)
            for (int X = 0; X < W * S; ++X)
                Sprite->Pixels[static_cast<std::size_t>(Y) * W * S + X] = At(X / S, Y / S);
    }
    // The map owns each sprite through a pointer, so its address holds when the map grows;
    // FHeadings, FReadouts and the names rely on that.
    return *FSprites.emplace(Key, std::move(Sprite)).first->second;
}

// The 'x' in the key keeps 1 x 23 apart from 12 x 3. FScale is not applied.
const TSprite& TSprites::Line(int Width, int Height)
{
    std::string Key = "L";
    Key += std::to_string(Width);
    Key += 'x';
    Key += std::to_string(Height);
    if (const auto Found = FSprites.find(Key); Found != FSprites.end())
        return *Found->second;
    auto Sprite = std::make_unique<TSprite>();
    Sprite->Width = Width;
    Sprite->Height = Height;
    Sprite->Pixels.assign(static_cast<std::size_t>(Width) * Height, kTickInk);
    return *FSprites.emplace(Key, std::move(Sprite)).first->second;
}

const TSprite& TSprites::Readout(int Index)
{
    // An index out of range takes the nearest end's readout; FReadouts has a slot for both ends.
    const int I = std::clamp(Index, 0, kPointCount);
    const TSprite*& Sprite = FReadouts[static_cast<std::size_t>(I)];
    if (!Sprite)
        Sprite = &Text("θ = " + AngleText(I, FWords.AngleInRadians));
    return *Sprite;
}

const TSprite& TSprites::Heading(int Step)
{
    // Step is not clamped, unlike Readout's Index: it must be 1 to 4.
    const auto I = static_cast<std::size_t>(Step - 1);
    const TSprite*& Kept = FHeadings[I];
    if (!Kept) {
        const std::string& Text = FWords.Headings[I];
        // The ink may be as wide as the heading's room less its halo, in
        // the pixels of the face before it is magnified.
        const int Room = FHeadingWidths[I];
        // Room 200 at scale 2 gives 100 - 4 = 96. A small room stops at 1, because 0 stands for no
        // wrapping.
        const int Width = Room > 0 ? std::max(1, Room / FScale - 2 * kHaloPixels) : 0;
        Kept = &Lines("H" + Text, WrapLines(Text, Width, InkWidth));
    }
    return *Kept;
}

// Kept refers to the caller's own member, so filling it here spares later calls the key and the
// lookup. Label is read only the first time.
const TSprite& TSprites::Named(const TSprite*& Kept, const std::string& Label)
{
    if (!Kept)
        Kept = &Text(Label);
    return *Kept;
}
