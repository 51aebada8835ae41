// The glyph sprites: the labels' pixels from the glyph tables, the ticks'
// lines, each kept once made.

#include "Sprites.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Glyphs.h"
#include "TeachingLayer.h"

namespace {

// The white halo about each glyph.
constexpr int kHaloPixels = 2;

constexpr TPixel kTextInk = 0xFF202020u;
constexpr TPixel kTickInk = 0xFF000000u;
constexpr TPixel kHalo = 0xFFFFFFFFu;

} // namespace

TSprites::TSprites(TLabelWords Words) : FWords(std::move(Words)) {}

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

const TSprite& TSprites::Text(const std::string& Text)
{
    const std::string Key = "T" + Text;
    if (const auto Found = FSprites.find(Key); Found != FSprites.end())
        return *Found->second;
    const TGlyphFace& Face = kMinchoLabelFace;
    int PenX = 0;
    const TRect Ink = InkBox(Text, PenX);
    auto Sprite = std::make_unique<TSprite>();
    if (!Ink.IsEmpty()) {
        const int W = Ink.Width() + 2 * kHaloPixels;
        const int H = Ink.Height() + 2 * kHaloPixels;
        Sprite->Width = W;
        Sprite->Height = H;
        std::vector<TPixel>& Pixels = Sprite->Pixels;
        Pixels.assign(static_cast<std::size_t>(W) * H, kClear);
        const auto At = [&](int X, int Y) -> TPixel& { return Pixels[static_cast<std::size_t>(Y) * W + X]; };
        // The ink, then the halo: every pixel within kHaloPixels of ink.
        std::vector<TPoint> Inked;
        PenX = 0;
        ForEachCodePoint(Text, [&](char32_t Code) {
            const TGlyph& Glyph = Face.Find(Code);
            for (int R = 0; R < Glyph.Height; ++R)
                for (int C = 0; C < Glyph.Width; ++C)
                    if (Glyph.Inked(C, R, Face.Bits))
                        Inked.push_back({PenX + Glyph.Left + C - Ink.Left + kHaloPixels,
                                         Glyph.Top + R - Ink.Top + kHaloPixels});
            PenX += Glyph.Advance;
        });
        constexpr int kReach = kHaloPixels * kHaloPixels + 1;
        for (const TPoint P : Inked)
            for (int Dy = -kHaloPixels; Dy <= kHaloPixels; ++Dy)
                for (int Dx = -kHaloPixels; Dx <= kHaloPixels; ++Dx)
                    if (Dx * Dx + Dy * Dy <= kReach)
                        At(P.X + Dx, P.Y + Dy) = kHalo;
        for (const TPoint P : Inked)
            At(P.X, P.Y) = kTextInk;
        // The holes of the letters (the ring of an O) take the halo too, so
        // that no line of the picture shows through a letter: whatever the
        // outside cannot reach.
        std::vector<bool> Outside(Pixels.size(), false);
        std::vector<TPoint> Pending;
        const auto Reach = [&](int X, int Y) {
            const std::size_t I = static_cast<std::size_t>(Y) * W + X;
            if (Pixels[I] == kClear && !Outside[I]) {
                Outside[I] = true;
                Pending.push_back({X, Y});
            }
        };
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
                Pixels[I] = kHalo;
    }
    return *FSprites.emplace(Key, std::move(Sprite)).first->second;
}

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

const TSprite& TSprites::Strokes(const TSprite& Sprite)
{
    std::string Key = "S";
    Key += std::to_string(reinterpret_cast<std::uintptr_t>(&Sprite));
    if (const auto Found = FSprites.find(Key); Found != FSprites.end())
        return *Found->second;
    auto Bare = std::make_unique<TSprite>(Sprite);
    for (TPixel& Pixel : Bare->Pixels)
        if (Pixel == kHalo)
            Pixel = kClear;
    return *FSprites.emplace(Key, std::move(Bare)).first->second;
}

const TSprite& TSprites::Readout(int Index)
{
    const int I = std::clamp(Index, 0, kPointCount);
    const TSprite*& Sprite = FReadouts[static_cast<std::size_t>(I)];
    if (!Sprite)
        Sprite = &Text("θ = " + AngleText(I, FWords.AngleInRadians));
    return *Sprite;
}

const TSprite& TSprites::Heading(int Step)
{
    const auto I = static_cast<std::size_t>(Step - 1);
    return Named(FHeadings[I], FWords.Headings[I]);
}

const TSprite& TSprites::Named(const TSprite*& Kept, const std::string& Label)
{
    if (!Kept)
        Kept = &Text(Label);
    return *Kept;
}
