// The highlight of an angle set by hand: its figure from the lesson's
// formulas in each view, drawn at the picture's size as the lesson draws its
// lines, and kept in the layer tile by tile, so that a change of θ redraws
// only the tiles its old and new marks touch.

#include "ThetaHighlight.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "LayerCompose.h"
#include "Present.h"
#include "TeachingLayer.h"
#include "ThetaReadout.h"

static_assert(TThetaHighlight::kLargeReadoutScale == TTeachingLayer::kLargeScale, "large as the labels");

namespace {

constexpr TPixel kBlank = 0xFFFFFFFFu;
// The layer is kept in square tiles of this many picture pixels.
constexpr int kTilePixels = 16;
// The angle's small arc about O, in the units of space (the circle's
// radius is 1).
constexpr double kAngleArcRadius = 0.2;
// The readout stands left of the circle seen face on, level with O.
constexpr int kReadoutGapPixels = 12;

constexpr int kFaceOnView = 0;

// The canvas's colour of a pixel value.
constexpr TColor ColorOf(TPixel Pixel)
{
    return ((Pixel & 0xFFu) << 16) | (Pixel & 0xFF00u) | ((Pixel >> 16) & 0xFFu);
}

TPoint Moved(TPoint P, TPoint By) { return {P.X + By.X, P.Y + By.Y}; }

} // namespace

TThetaHighlight::TThetaHighlight(TSize PictureSize, std::array<TProjection, 2> Views, int Zoom,
                                 bool AngleInRadians, bool Large)
    : FPictureSize(PictureSize), FViews(Views), FZoom(std::max(Zoom, 1)), FAngleInRadians(AngleInRadians),
      FLayer(PictureSize.Width * FZoom, PictureSize.Height * FZoom),
      FDrawing(PictureSize.Width, PictureSize.Height), FLarge(Large)
{
    // Without its drawing it shows nothing: the layer is let go, which
    // tells the caller.
    if (FDrawing.Bitmap().IsNull())
        FLayer = TBitmap();
    if (!FLayer.IsNull())
        FLayer.Fill(kClear);
    FTilesAcross = (PictureSize.Width + kTilePixels - 1) / kTilePixels;
    const int TilesDown = (PictureSize.Height + kTilePixels - 1) / kTilePixels;
    FTiles.assign(static_cast<std::size_t>(std::max(FTilesAcross * TilesDown, 0)), false);
    FDrawing.Pen().Color = ColorOf(kInk);
    FDrawing.Pen().Mode = pmCopy;
}

TThetaHighlight::TFigure TThetaHighlight::FigureIn(const TProjection& View, int Stage, TCurveChoice Curve,
                                                   double Theta) const
{
    TFigure F;
    const double C = std::cos(Theta);
    const double S = std::sin(Theta);
    const TVector3 P = CirclePoint(C, S);
    F.O = View.Project({});
    F.P = View.Project(P);
    for (int I = 0; I <= kPointCount && LessonAngle(I) < Theta; ++I) {
        const double T = LessonAngle(I);
        F.Arc.push_back(View.Project(CirclePoint(std::cos(T), std::sin(T))));
        F.AngleArc.push_back(View.Project({kAngleArcRadius * std::cos(T), kAngleArcRadius * std::sin(T), 0}));
    }
    F.Arc.push_back(F.P);
    F.AngleArc.push_back(View.Project({kAngleArcRadius * C, kAngleArcRadius * S, 0}));
    const double Height = CurveHeight(Curve, Theta);
    if (Stage >= 2)
        F.H = View.Project(PerpendicularFoot(Curve, C, S));
    if (Stage >= 3)
        F.Top = View.Project({P.X, P.Y, Height});
    if (Stage >= 4) {
        const TVector3 Foot = UnrolledFoot(Theta);
        F.Foot = View.Project(Foot);
        F.UnrolledTop = View.Project({Foot.X, Foot.Y, Height});
        for (const double Corner : UnrolledAxisCorners())
            if (Corner < Theta)
                F.Axis.push_back(View.Project(UnrolledFoot(Corner)));
        F.Axis.push_back(F.Foot);
    }
    return F;
}

void TThetaHighlight::Stroke(const std::vector<TPoint>& Line, int Half)
{
    if (Line.empty())
        return;
    // The lesson's one-pixel line drawn again beside itself, every offset
    // within Half steps, so that it stays in the middle of the wider one;
    // the last pixel, which a line leaves out, too.
    for (int Dy = -Half; Dy <= Half; ++Dy)
        for (int Dx = std::abs(Dy) - Half; Dx <= Half - std::abs(Dy); ++Dx) {
            const TPoint By{Dx, Dy};
            FDrawing.MoveTo(Line.front().X + By.X, Line.front().Y + By.Y);
            for (std::size_t I = 1; I < Line.size(); ++I)
                FDrawing.LineTo(Line[I].X + By.X, Line[I].Y + By.Y);
            const TPoint Last = Moved(Line.back(), By);
            FDrawing.FillRect(TRect::FromSize(Last.X, Last.Y, 1, 1));
        }
    // The tiles it crosses, a tile's length of it at a time, with its width
    // about it and a pixel more for where the drawn line steps aside from
    // the straight one.
    const int Margin = Half + 1;
    MarkTiles(
        TRect::FromSize(Line.front().X - Margin, Line.front().Y - Margin, 2 * Margin + 1, 2 * Margin + 1));
    for (std::size_t I = 1; I < Line.size(); ++I) {
        const TPoint A = Line[I - 1];
        const TPoint B = Line[I];
        const int Pieces = std::max(std::abs(B.X - A.X), std::abs(B.Y - A.Y)) / kTilePixels + 1;
        TPoint From = A;
        for (int K = 1; K <= Pieces; ++K) {
            const TPoint To{A.X + (B.X - A.X) * K / Pieces, A.Y + (B.Y - A.Y) * K / Pieces};
            MarkTiles({std::min(From.X, To.X) - Margin, std::min(From.Y, To.Y) - Margin,
                       std::max(From.X, To.X) + Margin + 1, std::max(From.Y, To.Y) + Margin + 1});
            From = To;
        }
    }
}

void TThetaHighlight::Dot(TPoint At)
{
    constexpr int R = kDotRadius;
    for (int Dy = -R; Dy <= R; ++Dy) {
        const int Half = static_cast<int>(std::sqrt(double(R * R + R - Dy * Dy)));
        FDrawing.FillRect({At.X - Half, At.Y + Dy, At.X + Half + 1, At.Y + Dy + 1});
    }
    MarkTiles({At.X - R, At.Y - R, At.X + R + 1, At.Y + R + 1});
}

std::vector<std::vector<TPoint>> TThetaHighlight::Lines(const TFigure& F, int Stage)
{
    std::vector<std::vector<TPoint>> Lines = {F.Arc, F.AngleArc, {F.O, F.P}};
    if (Stage >= 2)
        Lines.push_back({F.H, F.P});
    if (Stage >= 3)
        Lines.push_back({F.P, F.Top});
    if (Stage >= 4) {
        Lines.push_back(F.Axis);
        Lines.push_back({F.Foot, F.UnrolledTop});
    }
    return Lines;
}

void TThetaHighlight::DrawDots(const TFigure& F, int Stage)
{
    if (Stage >= 4)
        Dot(F.Foot);
    if (Stage >= 2)
        Dot(F.H);
    Dot(F.P);
}

void TThetaHighlight::MarkTiles(const TRect& Area)
{
    const TRect R = Area.Intersected({0, 0, FPictureSize.Width, FPictureSize.Height});
    if (R.IsEmpty())
        return;
    for (int Y = R.Top / kTilePixels; Y <= (R.Bottom - 1) / kTilePixels; ++Y)
        for (int X = R.Left / kTilePixels; X <= (R.Right - 1) / kTilePixels; ++X)
            FTiles[static_cast<std::size_t>(Y * FTilesAcross + X)] = true;
}

std::vector<TRect> TThetaHighlight::TileRuns(const std::vector<bool>& Tiles) const
{
    std::vector<TRect> Runs;
    const TRect Bounds{0, 0, FPictureSize.Width, FPictureSize.Height};
    const int TilesDown = FTilesAcross > 0 ? static_cast<int>(Tiles.size()) / FTilesAcross : 0;
    for (int Y = 0; Y < TilesDown; ++Y)
        for (int X = 0; X < FTilesAcross; ++X) {
            if (!Tiles[static_cast<std::size_t>(Y * FTilesAcross + X)])
                continue;
            const int First = X;
            while (X + 1 < FTilesAcross && Tiles[static_cast<std::size_t>(Y * FTilesAcross + X + 1)])
                ++X;
            Runs.push_back(
                TRect{First * kTilePixels, Y * kTilePixels, (X + 1) * kTilePixels, (Y + 1) * kTilePixels}
                    .Intersected(Bounds));
        }
    return Runs;
}

bool TThetaHighlight::Transfer(const TRect& Tile)
{
    const TBitmap& Drawn = FDrawing.Bitmap();
    const TRect Readout = FReadoutSprite ? FReadoutArea.Intersected(Tile) : TRect{};
    const int Width = Tile.Width();
    std::array<TPixel, kTilePixels> Row{};
    bool Changed = false;
    for (int Y = Tile.Top; Y < Tile.Bottom; ++Y) {
        // The tile's row as it is to be: the drawing, and the readout over it.
        const TPixel* From = Drawn.ScanLine(Y) + Tile.Left;
        for (int I = 0; I < Width; ++I)
            Row[static_cast<std::size_t>(I)] = From[I] == kBlank ? kClear : From[I];
        if (Y >= Readout.Top && Y < Readout.Bottom) {
            const TSprite& Sprite = *FReadoutSprite;
            const TPixel* Letters = Sprite.Pixels.data() +
                                    static_cast<std::ptrdiff_t>(Y - FReadoutArea.Top) * Sprite.Width -
                                    FReadoutArea.Left;
            for (int X = Readout.Left; X < Readout.Right; ++X)
                if (Letters[X] != kClear)
                    Row[static_cast<std::size_t>(X - Tile.Left)] = Letters[X];
        }
        // Into the layer only where it differs: each magnified pixel is one
        // colour, so its first pixel tells.
        TPixel* To = FLayer.ScanLine(Y * FZoom) + static_cast<std::ptrdiff_t>(Tile.Left) * FZoom;
        bool Same = true;
        for (int I = 0; I < Width && Same; ++I)
            Same = To[static_cast<std::ptrdiff_t>(I) * FZoom] == Row[static_cast<std::size_t>(I)];
        if (Same)
            continue;
        Changed = true;
        for (int I = 0; I < Width; ++I)
            std::fill_n(To + static_cast<std::ptrdiff_t>(I) * FZoom, FZoom, Row[static_cast<std::size_t>(I)]);
        // The other rows of the magnified pixels repeat the first.
        for (int K = 1; K < FZoom; ++K)
            std::copy_n(To, static_cast<std::ptrdiff_t>(Width) * FZoom,
                        FLayer.ScanLine(Y * FZoom + K) + static_cast<std::ptrdiff_t>(Tile.Left) * FZoom);
    }
    return Changed;
}

std::vector<TRect> TThetaHighlight::Show(int Stage, TCurveChoice Curve, std::optional<double> Theta)
{
    std::optional<TShown> Wanted;
    if (Theta && Stage >= 1 && !FLayer.IsNull()) {
        const double T = std::clamp(*Theta, 0.0, kTwoPi);
        Wanted = TShown{Stage, Curve, T, ThetaReadout(T, Curve.Cosine(), FAngleInRadians), FLarge};
    }
    if (Wanted == FShown)
        return {};
    // The old marks go from the drawing; the new ones are drawn and mark
    // their tiles.
    std::vector<bool> Tiles(FTiles.size(), false);
    FTiles.swap(Tiles);
    FDrawing.Brush().SetColor(clWhite);
    for (const TRect& Run : TileRuns(Tiles))
        FDrawing.FillRect(Run);
    FShown = Wanted;
    FReadoutSprite = nullptr;
    if (Wanted) {
        for (std::size_t View = 0; View < FViews.size(); ++View)
            FFigures[View] = FigureIn(FViews[View], Wanted->Stage, Wanted->Curve, Wanted->Theta);
        // Every line's ink in both views, then every line's core, so that
        // where lines meet their cores run together as one double line;
        // the dots over them.
        for (const auto& [Colour, Half] :
             {std::pair{kInk, kLinePixels / 2}, std::pair{kCore, kCorePixels / 2}}) {
            FDrawing.Pen().Color = ColorOf(Colour);
            FDrawing.Brush().SetColor(ColorOf(Colour));
            for (const TFigure& Figure : FFigures)
                for (const std::vector<TPoint>& Line : Lines(Figure, Wanted->Stage))
                    Stroke(Line, Half);
        }
        FDrawing.Pen().Color = ColorOf(kInk);
        FDrawing.Brush().SetColor(ColorOf(kInk));
        for (const TFigure& Figure : FFigures)
            DrawDots(Figure, Wanted->Stage);
        // The readout left of the circle seen face on, level with O, inside
        // the picture.
        const TSprite& Sprite = Readout(FReadout.Text(Wanted->Readout, kInk));
        const TProjection& FaceOn = FViews[kFaceOnView];
        const TPoint Left = FaceOn.Project(CirclePoint(-1, 0));
        const TPoint O = FaceOn.Project({});
        const int X = std::clamp(Left.X - kReadoutGapPixels - Sprite.Width, 0,
                                 std::max(0, FPictureSize.Width - Sprite.Width));
        const int Y =
            std::clamp(O.Y - Sprite.Height / 2, 0, std::max(0, FPictureSize.Height - Sprite.Height));
        FReadoutSprite = &Sprite;
        FReadoutArea = TRect::FromSize(X, Y, Sprite.Width, Sprite.Height)
                           .Intersected({0, 0, FPictureSize.Width, FPictureSize.Height});
        MarkTiles(FReadoutArea);
    }
    // The strokes and dots have marked their tiles themselves: the canvas's
    // own account of what changed merges into one box beyond a few areas.
    FDrawing.TakeChanged();
    // The layer brought to the drawing in the tiles of the old marks and the
    // new; changed are those whose pixels differ.
    const TRect Bounds{0, 0, FPictureSize.Width, FPictureSize.Height};
    for (std::size_t I = 0; I < Tiles.size(); ++I) {
        if (!Tiles[I] && !FTiles[I])
            continue;
        const int TileX = static_cast<int>(I) % FTilesAcross;
        const int TileY = static_cast<int>(I) / FTilesAcross;
        Tiles[I] =
            Transfer(TRect::FromSize(TileX * kTilePixels, TileY * kTilePixels, kTilePixels, kTilePixels)
                         .Intersected(Bounds));
    }
    return InLayer(TileRuns(Tiles));
}

const TSprite& TThetaHighlight::Readout(const TSprite& Own)
{
    if (!FLarge)
        return Own;
    constexpr int S = kLargeReadoutScale;
    FLargeReadout.Width = Own.Width * S;
    FLargeReadout.Height = Own.Height * S;
    FLargeReadout.Pixels.resize(static_cast<std::size_t>(FLargeReadout.Width) * FLargeReadout.Height);
    for (int Y = 0; Y < FLargeReadout.Height; ++Y)
        for (int X = 0; X < FLargeReadout.Width; ++X)
            FLargeReadout.Pixels[static_cast<std::size_t>(Y) * FLargeReadout.Width + X] =
                Own.Pixels[static_cast<std::size_t>(Y / S) * Own.Width + X / S];
    return FLargeReadout;
}

std::vector<TRect> TThetaHighlight::InLayer(std::vector<TRect> Areas) const
{
    for (TRect& Area : Areas)
        Area = Magnified(Area, FZoom);
    return Areas;
}

std::vector<TRect> TThetaHighlight::Marks() const { return InLayer(TileRuns(FTiles)); }

void TThetaHighlight::Compose(TBitmap& Target, const TRect& Area) const
{
    if (FLayer.Size() != Target.Size())
        return;
    // Composed as on every surface, over the target itself.
    const std::vector<TRect> Opaque = Marks();
    const TShownOverlay Over{.Pixels = FLayer, .Opaque = &Opaque};
    ComposePicture(Target, std::span(&Over, 1), Area, Target.Bits(),
                   static_cast<std::ptrdiff_t>(Target.StridePixels()));
}
