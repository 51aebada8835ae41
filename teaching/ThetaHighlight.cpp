// The highlight of an angle set by hand: its figure from the lesson's
// formulas in each view, drawn at the picture's size as the lesson draws its
// lines, and kept in the layer tile by tile, so that a change of θ redraws
// only the tiles its old and new marks touch.

#include "ThetaHighlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "AngleText.h"
#include "LayerCompose.h"
#include "Present.h"
#include "TeachingLayer.h"
#include "Texts.h"
#include "ThetaReadout.h"
#include "Views.h"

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
constexpr int kObliqueView = 1;
// Each turn past the first draws the spiral at O in by this much, inside
// the first turn's arc, where the labels keep clear of it as of that arc.
constexpr double kSpiralGrowth = -0.08;
// The continued curve: its box's margin from the picture's edge and from
// what stands beside it, its height at most, the rows of its texts, and
// the paper it is drawn on, white but not the drawing's blank.
constexpr int kContinuedMargin = 12;
constexpr int kContinuedMostHeight = 110;
constexpr int kContinuedLeast = 60;
constexpr int kContinuedTextRow = 20;
// Where the box is lower than kContinuedLeast, its texts in one row: no
// lower than this.
constexpr int kContinuedCompactLeast = 44;
constexpr TPixel kPaper = 0xFFFEFEFEu;
constexpr TPixel kContinuedAxis = 0xFFA0A0A0u;
// Its texts in a grey at 5 : 1 against white.
constexpr TPixel kContinuedText = 0xFF6A6A6Au;
// θ where it lands on the lesson's one period, 0 to 2π: a whole positive
// turn at the period's end, as 360° is.
double InLessonPeriod(double Theta)
{
    if (Theta >= 0 && Theta <= kTwoPi)
        return Theta;
    const double W = Theta - kTwoPi * std::floor(Theta / kTwoPi);
    return W == 0 && Theta > 0 ? kTwoPi : W;
}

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
    if (Theta >= 0 && Theta <= kTwoPi) {
        for (int I = 0; I <= kPointCount && LessonAngle(I) < Theta; ++I) {
            const double T = LessonAngle(I);
            F.Arc.push_back(View.Project(CirclePoint(std::cos(T), std::sin(T))));
            F.AngleArc.push_back(
                View.Project({kAngleArcRadius * std::cos(T), kAngleArcRadius * std::sin(T), 0}));
        }
        F.AngleArc.push_back(View.Project({kAngleArcRadius * C, kAngleArcRadius * S, 0}));
    } else {
        // The way θ turns, through the lesson's points of every turn: the
        // arc round the circle (once, however many turns), the angle at O
        // as a spiral that widens with each turn past the first.
        const double Way = Theta < 0 ? -1 : 1;
        const auto SpiralPoint = [&View](double T) {
            const double R = kAngleArcRadius + kSpiralGrowth * std::max(0.0, std::abs(T) / kTwoPi - 1);
            return View.Project({R * std::cos(T), R * std::sin(T), 0});
        };
        for (int I = 0; LessonAngle(I) < std::abs(Theta); ++I) {
            const double T = Way * LessonAngle(I);
            if (I <= kPointCount)
                F.Arc.push_back(View.Project(CirclePoint(std::cos(T), std::sin(T))));
            F.AngleArc.push_back(SpiralPoint(T));
        }
        F.AngleArc.push_back(SpiralPoint(Theta));
    }
    // Past a whole turn the arc is the whole circle, which ends at its start.
    if (std::abs(Theta) < kTwoPi)
        F.Arc.push_back(F.P);
    const double Height = CurveHeight(Curve, Theta);
    if (Stage >= 2)
        F.H = View.Project(PerpendicularFoot(Curve, C, S));
    if (Stage >= 3)
        F.Top = View.Project({P.X, P.Y, Height});
    if (Stage >= 4) {
        // On the lesson's one period where θ lands there; the axis from 0
        // as far as θ goes within it.
        const double Landed = InLessonPeriod(Theta);
        const TVector3 Foot = UnrolledFoot(Landed);
        F.Foot = View.Project(Foot);
        F.UnrolledTop = View.Project({Foot.X, Foot.Y, Height});
        const double Reach = std::clamp(Theta, 0.0, kTwoPi);
        for (const double Corner : UnrolledAxisCorners())
            if (Corner < Reach)
                F.Axis.push_back(View.Project(UnrolledFoot(Corner)));
        F.Axis.push_back(View.Project(UnrolledFoot(Reach)));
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
    const int Width = Tile.Width();
    std::array<TPixel, kTilePixels> Row{};
    bool Changed = false;
    for (int Y = Tile.Top; Y < Tile.Bottom; ++Y) {
        // The tile's row as it is to be: the drawing, and the texts over it.
        const TPixel* From = Drawn.ScanLine(Y) + Tile.Left;
        for (int I = 0; I < Width; ++I)
            Row[static_cast<std::size_t>(I)] = From[I] == kBlank ? kClear : From[I];
        for (const TPlacedSprite& Placed : FSpritesShown) {
            const TRect Text = Placed.Area.Intersected(Tile);
            if (Y < Text.Top || Y >= Text.Bottom)
                continue;
            const TSprite& Sprite = *Placed.Sprite;
            const TPixel* Letters = Sprite.Pixels.data() +
                                    static_cast<std::ptrdiff_t>(Y - Placed.Area.Top) * Sprite.Width -
                                    Placed.Area.Left;
            for (int X = Text.Left; X < Text.Right; ++X)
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

std::vector<TRect> TThetaHighlight::Show(int Stage, TCurveChoice Curve, std::optional<double> Theta,
                                         TCompareChoice Compare)
{
    // The other curve is there once the side is peeled; the level within
    // the curves' range.
    Compare.Both = Compare.Both && Stage >= 4;
    if (Compare.Level)
        Compare.Level = std::clamp(*Compare.Level, -1.0, 1.0);
    std::optional<TShown> Wanted;
    if ((Theta || Compare.ShowsAt(Stage)) && Stage >= 1 && !FLayer.IsNull()) {
        Wanted = TShown{Stage, Curve, std::nullopt, {}, FLarge, Compare, {}, FReadouts};
        if (Theta) {
            const double T = std::clamp(*Theta, -2 * kTwoPi, 2 * kTwoPi);
            Wanted->Theta = T;
            // θ, its value (both curves' with both), where P stands, tan θ:
            // a line each.
            for (const std::string& Line :
                 ThetaReadoutLines(T, Curve.Cosine(), FAngleInRadians, Compare.Both))
                Wanted->Readout += (Wanted->Readout.empty() ? "" : "\n") + Line;
        }
        if (Compare.Level)
            Wanted->LevelReadout = LevelReadout(Curve, *Compare.Level, FAngleInRadians);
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
    FSpritesShown.clear();
    FReadoutArea = FLevelReadoutArea = FOtherNameArea = FShiftMarkArea = TRect{};
    FOtherName = nullptr;
    FCompareFigures = {};
    FContinuedLevel.clear();
    FContinuedCrossings.clear();
    FContinued.reset();
    if (Wanted) {
        // Beside the lesson first, so that the highlight of θ stands over it.
        DrawCompare(*Wanted);
        if (Wanted->Theta)
            for (std::size_t View = 0; View < FViews.size(); ++View)
                FFigures[View] = FigureIn(FViews[View], Wanted->Stage, Wanted->Curve, *Wanted->Theta);
        // Every line's ink in both views, then every line's core, so that
        // where lines meet their cores run together as one double line;
        // the dots over them.
        for (const auto& [Colour, Half] :
             {std::pair{kInk, kLinePixels / 2}, std::pair{kCore, kCorePixels / 2}}) {
            Ink(Colour);
            if (Wanted->Theta)
                for (const TFigure& Figure : FFigures)
                    for (const std::vector<TPoint>& Line : Lines(Figure, Wanted->Stage))
                        Stroke(Line, Half);
        }
        Ink(kInk);
        if (Wanted->Theta)
            for (const TFigure& Figure : FFigures)
                DrawDots(Figure, Wanted->Stage);
        if (Wanted->Theta && Wanted->Compare.Both)
            DrawOtherValue();
        // The lesson's drawing after step 4, which the readouts and the
        // continued curve keep clear of.
        MeasureReach(*Wanted);
        PlaceReadouts(*Wanted);
        // The continued curve keeps clear of both readouts.
        if (Wanted->Theta && Wanted->Readouts && Wanted->Stage >= 4)
            DrawContinued(Wanted->Curve, *Wanted->Theta);
        if (FContinued && Wanted->Compare.Level)
            DrawContinuedLevel(Wanted->Curve, *Wanted->Compare.Level);
        if (Wanted->Compare.Both && FOtherName)
            PlaceOtherName();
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

TRect TThetaHighlight::Place(const TSprite& Sprite, TPoint At)
{
    const int X = std::clamp(At.X, 0, std::max(0, FPictureSize.Width - Sprite.Width));
    const int Y = std::clamp(At.Y, 0, std::max(0, FPictureSize.Height - Sprite.Height));
    const TRect Area = TRect::FromSize(X, Y, Sprite.Width, Sprite.Height)
                           .Intersected({0, 0, FPictureSize.Width, FPictureSize.Height});
    FSpritesShown.push_back({&Sprite, Area});
    MarkTiles(Area);
    return Area;
}

TThetaHighlight::TCompareFigure TThetaHighlight::CompareFigureIn(const TProjection& View, const TShown& Shown)
{
    TCompareFigure F;
    const TCurveChoice Other = TCurveChoice::Of(!Shown.Curve.Cosine());
    if (Shown.Compare.Both) {
        for (int I = 0; I <= kPointCount; ++I) {
            const double T = LessonAngle(I);
            F.OtherFeet.push_back(View.Project(UnrolledFoot(T)));
            F.OtherTops.push_back(View.Project(UnrolledTop(Other, T)));
        }
        F.ArrowFrom = View.Project(UnrolledTop(TCurveChoice::Of(false), std::numbers::pi / 2));
        F.ArrowTo = View.Project(UnrolledTop(TCurveChoice::Of(true), 0));
        if (Shown.Theta) {
            const double T = *Shown.Theta;
            F.OtherFoot = View.Project(UnrolledFoot(T));
            F.OtherTop = View.Project(UnrolledTop(Other, T));
            F.P = View.Project(CirclePoint(std::cos(T), std::sin(T)));
            F.OtherH = View.Project(PerpendicularFoot(Other, std::cos(T), std::sin(T)));
        }
    }
    if (Shown.Compare.Level) {
        const double K = *Shown.Compare.Level;
        const double Half = std::sqrt(std::max(0.0, 1 - K * K));
        const bool Cosine = Shown.Curve.Cosine();
        const auto AtLevel = [Cosine, K](double Across) {
            return Cosine ? TVector3{K, Across, 0} : TVector3{Across, K, 0};
        };
        F.Chord = {View.Project(AtLevel(-Half)), View.Project(AtLevel(Half))};
        if (Shown.Stage >= 4)
            for (const double Corner : UnrolledAxisCorners()) {
                const TVector3 Foot = UnrolledFoot(Corner);
                F.LevelLine.push_back(View.Project({Foot.X, Foot.Y, K}));
            }
        for (const double T : LevelSolutions(Shown.Curve, K)) {
            F.CircleCrossings.push_back(View.Project(CirclePoint(std::cos(T), std::sin(T))));
            if (Shown.Stage == 3)
                F.CurveCrossings.push_back(
                    View.Project({std::cos(T), std::sin(T), CurveHeight(Shown.Curve, T)}));
            else if (Shown.Stage >= 4)
                F.CurveCrossings.push_back(View.Project(UnrolledTop(Shown.Curve, T)));
        }
    }
    return F;
}

void TThetaHighlight::Ink(TPixel Colour)
{
    FDrawing.Pen().Color = ColorOf(Colour);
    FDrawing.Brush().SetColor(ColorOf(Colour));
}

void TThetaHighlight::DashedStroke(TPoint From, TPoint To, int Half, int Dash, int Gap)
{
    const int Length = std::max(std::abs(To.X - From.X), std::abs(To.Y - From.Y));
    if (Length == 0) {
        Stroke({From}, Half);
        return;
    }
    const auto At = [&](int Along) {
        return TPoint{From.X + static_cast<int>(std::lround(double(To.X - From.X) * Along / Length)),
                      From.Y + static_cast<int>(std::lround(double(To.Y - From.Y) * Along / Length))};
    };
    for (int Along = 0; Along < Length; Along += Dash + Gap)
        Stroke({At(Along), At(std::min(Along + Dash - 1, Length))}, Half);
}

void TThetaHighlight::Arrow(TPoint From, TPoint To)
{
    Stroke({From, To}, 0);
    const double Dx = From.X - To.X;
    const double Dy = From.Y - To.Y;
    const double Length = std::hypot(Dx, Dy);
    if (Length < 1)
        return;
    // The head: two strokes back from the tip, either side of the shaft.
    constexpr double kHeadPixels = 9;
    constexpr double kHeadSpread = 0.45;
    for (const double Turn : {kHeadSpread, -kHeadSpread}) {
        const double C = std::cos(Turn);
        const double S = std::sin(Turn);
        const TPoint Back{To.X + static_cast<int>(std::lround((Dx * C - Dy * S) / Length * kHeadPixels)),
                          To.Y + static_cast<int>(std::lround((Dx * S + Dy * C) / Length * kHeadPixels))};
        Stroke({To, Back}, 0);
    }
}

void TThetaHighlight::DrawCompare(const TShown& Shown)
{
    for (std::size_t View = 0; View < FViews.size(); ++View)
        FCompareFigures[View] = CompareFigureIn(FViews[View], Shown);
    if (Shown.Compare.Both) {
        // The other curve's dashes: from each even lesson point's top to
        // the next, so that every point's top stands on one; its segments
        // dashed at every third point; the arrow of the shift; with θ, its
        // value lit on the unrolled side and on the circle.
        constexpr int kSegmentEvery = 3;
        constexpr int kDashPixels = 3;
        constexpr int kCurveHalf = 1;
        Ink(kOtherInk);
        for (const TCompareFigure& F : FCompareFigures) {
            for (std::size_t I = 0; I + 1 < F.OtherTops.size(); I += 2)
                Stroke({F.OtherTops[I], F.OtherTops[I + 1]}, kCurveHalf);
            // The last point, when it is left after the pairs, ends a dash too.
            if (F.OtherTops.size() % 2 == 1 && F.OtherTops.size() > 1)
                Stroke({F.OtherTops[F.OtherTops.size() - 2], F.OtherTops.back()}, kCurveHalf);
            for (std::size_t I = 0; I < F.OtherTops.size(); I += kSegmentEvery)
                DashedStroke(F.OtherFeet[I], F.OtherTops[I], 0, kDashPixels, kDashPixels);
            Arrow(F.ArrowFrom, F.ArrowTo);
        }
    }
    if (Shown.Compare.Level) {
        // The level line three pixels wide, its crossings as dots, each
        // crossing with the circle joined by a dotted line to the one with
        // the segments or the curve at the same angle.
        constexpr int kLevelHalf = 1;
        constexpr int kJoinDash = 2;
        constexpr int kJoinGap = 3;
        Ink(kLevelInk);
        for (const TCompareFigure& F : FCompareFigures) {
            Stroke(F.Chord, kLevelHalf);
            Stroke(F.LevelLine, kLevelHalf);
            for (std::size_t I = 0; I < F.CurveCrossings.size(); ++I)
                DashedStroke(F.CircleCrossings[I], F.CurveCrossings[I], 0, kJoinDash, kJoinGap);
            for (const TPoint At : F.CircleCrossings)
                Dot(At);
            for (const TPoint At : F.CurveCrossings)
                Dot(At);
        }
    }
    if (!Shown.Compare.Both)
        return;
    // The name at the other curve, below its trough in the oblique view,
    // where the lesson's curve is far from it; the shift's mark above the
    // arrow.
    constexpr int kObliqueView = 1;
    const TProjection& Oblique = FViews[kObliqueView];
    const TCurveChoice Other = TCurveChoice::Of(!Shown.Curve.Cosine());
    const double Trough = Other.Cosine() ? std::numbers::pi : 3 * std::numbers::pi / 2;
    const TPoint Low = Oblique.Project(UnrolledTop(Other, Trough));
    FOtherName = &Readout(FNameText.Text(Other.Cosine() ? "y = cos θ" : "y = sin θ", kOtherInk), FLargeName);
    FOtherNameBelow = {Low.X, Low.Y + kReadoutGapPixels};
    const TCompareFigure& F = FCompareFigures[kObliqueView];
    const TSprite& Mark =
        Readout(FShiftText.Text(AngleText(TDegrees{90}, FAngleInRadians), kOtherInk), FLargeShift);
    FShiftMarkArea =
        Place(Mark, {(F.ArrowFrom.X + F.ArrowTo.X) / 2 - Mark.Width / 2,
                     std::min(F.ArrowFrom.Y, F.ArrowTo.Y) - kReadoutGapPixels / 2 - Mark.Height});
}

void TThetaHighlight::PlaceOtherName()
{
    // Below the other curve's trough; where a readout or the continued curve
    // stands there, beside the trough, left or right of it, then above it.
    const TSprite& Name = *FOtherName;
    const TPoint Below = FOtherNameBelow;
    const int Gap = kReadoutGapPixels;
    const TPoint Places[] = {{Below.X - Name.Width / 2, Below.Y},
                             {Below.X - Name.Width - Gap, Below.Y - Gap - Name.Height},
                             {Below.X + Gap, Below.Y - Gap - Name.Height},
                             {Below.X - Name.Width / 2, Below.Y - 2 * Gap - 2 * Name.Height}};
    std::vector<TRect> Taken{FReadoutArea, FLevelReadoutArea, FShiftMarkArea};
    if (FContinued)
        Taken.push_back(FContinued->Area);
    // The lesson's axes in both views and their names' cells (a full-width
    // letter of the lesson's face).
    constexpr int kNameCell = 14;
    for (const TProjection& View : FViews)
        for (const TVector3 Axis : {TVector3{1, 0, 0}, TVector3{0, 1, 0}, TVector3{0, 0, 1}}) {
            const TPoint O = View.Project({});
            const TPoint End =
                View.Project({Axis.X * kAxisLength, Axis.Y * kAxisLength, Axis.Z * kAxisLength});
            const TPoint Name = View.Project(
                {Axis.X * kAxisNameDistance, Axis.Y * kAxisNameDistance, Axis.Z * kAxisNameDistance});
            Taken.push_back(TRect{std::min(O.X, End.X) - 1, std::min(O.Y, End.Y) - 1,
                                  std::max(O.X, End.X) + 2, std::max(O.Y, End.Y) + 2});
            Taken.push_back(TRect::FromSize(Name.X - 1, Name.Y - 1, kNameCell + 2, kNameCell + 2));
        }
    const TRect Bounds{0, 0, FPictureSize.Width, FPictureSize.Height};
    // Each place as it is, then slid along its row a little further each
    // way, until it stands clear of all that and of the lesson's drawing;
    // where none is, clear of all that alone, as it stood.
    constexpr int kSlide = 8;
    constexpr int kFarthestSlide = 240;
    for (const bool OfLesson : {true, false})
        for (int Slide = 0; Slide <= (OfLesson ? kFarthestSlide : 0); Slide += kSlide)
            for (const TPoint Base : Places)
                for (const int Way : {-1, 1}) {
                    if (Slide == 0 && Way == 1)
                        continue;
                    const TPoint At{Base.X + Way * Slide, Base.Y};
                    const TRect Area = TRect::FromSize(At.X, At.Y, Name.Width, Name.Height);
                    const bool Clear = std::none_of(Taken.begin(), Taken.end(), [&](const TRect& T) {
                        return !T.Intersected(Area).IsEmpty();
                    });
                    if (Clear && Area.Intersected(Bounds) == Area &&
                        (!OfLesson || ClearOfLesson(Area, 0, FLessonReach))) {
                        FOtherNameArea = Place(Name, At);
                        return;
                    }
                }
    FOtherNameArea = Place(Name, Places[0]);
}

void TThetaHighlight::DrawOtherValue()
{
    // The other curve's value at θ over the highlight, which stands on the
    // same foot and the same P: its segment on the unrolled side and its
    // perpendicular from P, narrower than the highlight's lines so that both
    // show where they overlap.
    constexpr int kValueHalf = 1;
    Ink(kOtherInk);
    for (const TCompareFigure& F : FCompareFigures) {
        Stroke({F.OtherFoot, F.OtherTop}, kValueHalf);
        Stroke({F.OtherH, F.P}, kValueHalf);
        Dot(F.OtherTop);
        Dot(F.OtherH);
    }
}

void TThetaHighlight::DrawContinuedLevel(TCurveChoice Curve, double K)
{
    // Across the whole continued curve at height k, and its crossings at
    // every turn's solutions.
    const auto Pixel = [](TContinuedPoint P) {
        return TPoint{static_cast<int>(std::lround(P.X)), static_cast<int>(std::lround(P.Y))};
    };
    const double From = FContinued->From;
    const double To = FContinued->To;
    FContinuedLevel = {Pixel(ContinuedAt(From, K)), Pixel(ContinuedAt(To, K))};
    for (const double Solution : LevelSolutions(Curve, K))
        for (int Turn = -2; Turn <= 2; ++Turn) {
            const double T = Solution + Turn * kTwoPi;
            if (T >= From && T <= To)
                FContinuedCrossings.push_back(Pixel(ContinuedAt(T, K)));
        }
    Ink(kLevelInk);
    Stroke(FContinuedLevel, 0);
    for (const TPoint At : FContinuedCrossings)
        Dot(At);
}

void TThetaHighlight::MeasureReach(const TShown& Shown)
{
    // The same while only θ moves.
    const TReachFor For{Shown.Stage, Shown.Curve.Cosine(), Shown.Compare, FLarge, FShiftMarkArea};
    if (FReachFor == For)
        return;
    FReachFor = For;
    FReach = FLessonReach = {};
    if (Shown.Stage < 4)
        return;
    const int Width = FPictureSize.Width;
    const int Row = kContinuedTextRow * (FLarge ? kLargeReadoutScale : 1);
    // Columns From to To (either way round) reach Y, the lowest or highest
    // of what stands there.
    const auto Span = [Width](std::vector<int>& Reach, int From, int To, int Y, bool Lowest) {
        for (int X = std::max(0, std::min(From, To)); X <= std::min(Width - 1, std::max(From, To)); ++X) {
            int& At = Reach[static_cast<std::size_t>(X)];
            At = Lowest ? std::max(At, Y) : std::min(At, Y);
        }
    };
    const TCurveChoice Other = TCurveChoice::Of(!Shown.Curve.Cosine());
    const std::optional<double> Level = Shown.Compare.Level;
    for (const bool Beside : {false, true}) {
        TReach& Reach = Beside ? FReach : FLessonReach;
        Reach.Top.assign(static_cast<std::size_t>(Width), FPictureSize.Height);
        Reach.Above.assign(static_cast<std::size_t>(Width), -1);
        // The step's caption along the bottom.
        Reach.Below.assign(static_cast<std::size_t>(Width), FPictureSize.Height - Row);
        // A line, with the highlight's width about it.
        constexpr int kWidth = kLinePixels / 2 + 1;
        const auto Line = [&](int View, TPoint A, TPoint B) {
            if (View == kObliqueView) {
                Span(Reach.Top, A.X - kWidth, B.X + kWidth, std::min(A.Y, B.Y) - kWidth, false);
                Span(Reach.Above, A.X - kWidth, B.X + kWidth, std::max(A.Y, B.Y) + kWidth, true);
            } else
                Span(Reach.Below, A.X - kWidth, B.X + kWidth, std::min(A.Y, B.Y) - kWidth, false);
        };
        for (const int View : {kObliqueView, kFaceOnView}) {
            const TProjection& V = FViews[static_cast<std::size_t>(View)];
            TPoint Foot, Top, OtherTop, AtLevel;
            for (int I = 0; I <= kPointCount; ++I) {
                const double T = LessonAngle(I);
                const TVector3 F = UnrolledFoot(T);
                const TPoint NextFoot = V.Project(F);
                const TPoint NextTop = V.Project(UnrolledTop(Shown.Curve, T));
                const TPoint NextOther = V.Project(UnrolledTop(Other, T));
                const TPoint NextLevel = V.Project({F.X, F.Y, Level.value_or(0)});
                Line(View, NextFoot, NextTop);
                if (Beside && Shown.Compare.Both)
                    Line(View, NextFoot, NextOther);
                if (I > 0) {
                    Line(View, Foot, NextFoot);
                    Line(View, Top, NextTop);
                    if (Beside && Shown.Compare.Both)
                        Line(View, OtherTop, NextOther);
                    if (Beside && Level)
                        Line(View, AtLevel, NextLevel);
                    // The names of the ticks under the unrolled axis, the
                    // curve's equation over it.
                    if (View == kObliqueView) {
                        Span(Reach.Above, Foot.X, NextFoot.X, std::max(Foot.Y, NextFoot.Y) + Row, true);
                        Span(Reach.Top, Foot.X, NextFoot.X, std::min(Top.Y, NextTop.Y) - Row, false);
                    }
                }
                Foot = NextFoot;
                Top = NextTop;
                OtherTop = NextOther;
                AtLevel = NextLevel;
            }
        }
        // The levels' marks +1 and −1 left of the unrolled side, with their
        // names.
        const TVector3 Start = UnrolledFoot(0);
        const TProjection& Oblique = FViews[kObliqueView];
        const TPoint Up = Oblique.Project({Start.X, Start.Y, 1});
        const TPoint Down = Oblique.Project({Start.X, Start.Y, -1});
        Span(Reach.Top, 0, Up.X + kWidth, Up.Y - Row * 3 / 4, false);
        Span(Reach.Above, 0, Down.X + kWidth, Down.Y + Row * 3 / 4, true);
        // The shift's mark.
        if (Beside && !FShiftMarkArea.IsEmpty()) {
            Span(Reach.Top, FShiftMarkArea.Left, FShiftMarkArea.Right - 1, FShiftMarkArea.Top, false);
            Span(Reach.Above, FShiftMarkArea.Left, FShiftMarkArea.Right - 1, FShiftMarkArea.Bottom, true);
        }
    }
}

bool TThetaHighlight::ClearOfLesson(const TRect& Area, int Gap, const TReach& Reach) const
{
    if (Area.Left < 0 || Area.Top < 0 || Area.Right > FPictureSize.Width || Area.Bottom > FPictureSize.Height)
        return false;
    if (Reach.Top.empty())
        return true;
    for (int X = Area.Left; X < Area.Right; ++X) {
        const auto I = static_cast<std::size_t>(X);
        const bool OverUpper = Area.Bottom + Gap <= Reach.Top[I];
        const bool UnderUpper = Area.Top >= Reach.Above[I] + Gap;
        if (!(OverUpper || UnderUpper) || Area.Bottom + Gap > Reach.Below[I])
            return false;
    }
    return true;
}

const TSprite& TThetaHighlight::ReadoutLines(const std::vector<std::string>& Texts, TPixel Ink, TSprite& Into,
                                             std::vector<TRect>& Areas)
{
    // Each line's sprite lasts only until the next is made: kept in turn.
    std::vector<TSprite> Lines;
    for (const std::string& Text : Texts)
        Lines.push_back(FReadout.Text(Text, Ink));
    Into = {};
    for (const TSprite& Line : Lines) {
        Into.Width = std::max(Into.Width, Line.Width);
        Into.Height += Line.Height;
    }
    Into.Pixels.assign(static_cast<std::size_t>(Into.Width) * Into.Height, kClear);
    Areas.clear();
    int Top = 0;
    for (const TSprite& Line : Lines) {
        const int Left = Into.Width - Line.Width;
        for (int Y = 0; Y < Line.Height; ++Y)
            std::copy_n(Line.Pixels.data() + static_cast<std::ptrdiff_t>(Y) * Line.Width, Line.Width,
                        Into.Pixels.data() + static_cast<std::ptrdiff_t>(Top + Y) * Into.Width + Left);
        Areas.push_back(TRect::FromSize(Left, Top, Line.Width, Line.Height));
        Top += Line.Height;
    }
    return Into;
}

void TThetaHighlight::PlaceReadouts(const TShown& Shown)
{
    // Left of the circle seen face on, level with O, inside the picture;
    // once the side is peeled, above it. The solutions stand above θ's,
    // right-aligned with it, or where it would stand.
    const bool Theta = Shown.Theta && Shown.Readouts;
    const bool Level = Shown.Compare.Level && Shown.Readouts;
    if (!Theta && !Level)
        return;
    const TProjection& FaceOn = FViews[kFaceOnView];
    const TPoint Left = FaceOn.Project(CirclePoint(-1, 0));
    const TPoint O = FaceOn.Project({});
    const int Lowest = Shown.Stage >= 4
                           ? std::min(FPictureSize.Height, PeeledSideTop(Left.X)) - kReadoutGapPixels / 2
                           : FPictureSize.Height;
    const int Right = Left.X - kReadoutGapPixels;
    const int Scale = FLarge ? kLargeReadoutScale : 1;
    // The least room kept between a readout and the lesson's drawing.
    constexpr int kGap = 3;
    // The readouts' sprites, θ's lines joined in one of its ways and the
    // solutions in one line or two; none past the last way.
    // Their sizes as shown: the sprites are made at the readout's own size
    // and magnified only once placed.
    struct TStack {
        std::optional<TSize> Theta, Level;
    };
    int MadeWay = -1;
    int MadeLevelLines = 0;
    const auto Make = [&](int Way, int LevelLines) -> std::optional<TStack> {
        TStack Stack;
        if (Theta) {
            const std::optional<std::vector<std::string>> Texts =
                Way == MadeWay ? std::optional<std::vector<std::string>>(std::vector<std::string>{})
                               : ThetaReadoutLinesJoined(*Shown.Theta, Shown.Curve.Cosine(), FAngleInRadians,
                                                         Shown.Compare.Both, Way);
            if (!Texts)
                return std::nullopt;
            if (Way != MadeWay)
                ReadoutLines(*Texts, kInk, FReadoutBoth, FReadoutLineAreas);
            MadeWay = Way;
            Stack.Theta = TSize{FReadoutBoth.Width * Scale, FReadoutBoth.Height * Scale};
        } else if (Way > 0)
            return std::nullopt;
        if (Level && LevelLines == MadeLevelLines)
            Stack.Level = TSize{FLevelLines.Width * Scale, FLevelLines.Height * Scale};
        else if (Level) {
            const std::array<std::string, 2> Two =
                LevelReadoutLines(Shown.Curve, *Shown.Compare.Level, FAngleInRadians);
            const std::vector<std::string> Texts = LevelLines == 1
                                                       ? std::vector<std::string>{Shown.LevelReadout}
                                                       : std::vector<std::string>{Two[0], Two[1]};
            ReadoutLines(Texts, kLevelInk, FLevelLines, FLevelLineAreas);
            MadeLevelLines = LevelLines;
            Stack.Level = TSize{FLevelLines.Width * Scale, FLevelLines.Height * Scale};
        }
        return Stack;
    };
    // Each line's box, the stack flush right at Edge with its bottom at
    // Bottom.
    const auto Boxes = [&](const TStack& Stack, int Edge, int Bottom) {
        std::vector<TRect> All;
        const auto Add = [&](const TSize& Sprite, const std::vector<TRect>& Lines, int Top) {
            for (const TRect& Line : Lines)
                All.push_back(TRect::FromSize(Edge - Sprite.Width + Line.Left * Scale, Top + Line.Top * Scale,
                                              Line.Width() * Scale, Line.Height() * Scale));
        };
        int Top = Bottom;
        if (Stack.Theta)
            Add(*Stack.Theta, FReadoutLineAreas, Top -= Stack.Theta->Height);
        if (Stack.Level)
            Add(*Stack.Level, FLevelLineAreas, Top -= Stack.Level->Height);
        return All;
    };
    // Where it always stood: θ's readout level with O, or as high over the
    // peeled side as it stands; the solutions alone where it would.
    const auto Always = [&](const TStack& Stack) {
        const TSize& First = Stack.Theta ? *Stack.Theta : *Stack.Level;
        return std::min(O.Y - First.Height / 2, Lowest - First.Height) + First.Height;
    };
    // As low as the lesson's drawing below lets each line go.
    const auto Lowered = [&](const TStack& Stack, int Edge, const TReach& Reach) {
        if (Reach.Below.empty())
            return Always(Stack);
        int Bottom = FPictureSize.Height;
        for (const TRect& Box : Boxes(Stack, Edge, 0)) {
            int Floor = FPictureSize.Height;
            for (int X = std::max(0, Box.Left); X < std::min(Box.Right, FPictureSize.Width); ++X)
                Floor = std::min(Floor, Reach.Below[static_cast<std::size_t>(X)]);
            Bottom = std::min(Bottom, Floor - kGap - Box.Bottom);
        }
        return Bottom;
    };
    const auto Clear = [&](const TStack& Stack, int Edge, int Bottom, const TReach& Reach) {
        const std::vector<TRect> All = Boxes(Stack, Edge, Bottom);
        return std::all_of(All.begin(), All.end(),
                           [&](const TRect& R) { return ClearOfLesson(R, kGap, Reach); });
    };
    const auto Put = [&](const TStack& Stack, int Edge, int Bottom) {
        int Top = Bottom;
        if (Stack.Theta)
            FReadoutArea = Place(Readout(FReadoutBoth, FLargeReadout),
                                 {Edge - Stack.Theta->Width, Top -= Stack.Theta->Height});
        if (Stack.Level) {
            const int LevelRight = Stack.Theta ? FReadoutArea.Right : Edge;
            FLevelReadoutArea = Place(Readout(FLevelLines, FLargeLevel),
                                      {LevelRight - Stack.Level->Width,
                                       (Stack.Theta ? FReadoutArea.Top : Top) - Stack.Level->Height});
        }
    };
    // Where it always stood, all its lines; else lower, as the drawing below
    // lets it; else with short lines joined or the solutions in two lines,
    // the fewest lines first; else further from the circle. Clear of what is
    // shown beside the lesson too, else of the lesson's drawing alone.
    constexpr int kStep = 8;
    for (const TReach* Reach : {&FReach, &FLessonReach})
        for (const bool Near : {true, false})
            for (int Way = 0;; ++Way) {
                bool Made = false;
                for (const int LevelLines : {1, 2}) {
                    if (LevelLines == 2 && !Level)
                        continue;
                    const std::optional<TStack> Stack = Make(Way, LevelLines);
                    if (!Stack)
                        continue;
                    Made = true;
                    const int Widest = std::max(Stack->Theta ? Stack->Theta->Width : 0,
                                                Stack->Level ? Stack->Level->Width : 0);
                    if (Near) {
                        for (const int Bottom : {Always(*Stack), Lowered(*Stack, Right, *Reach)})
                            if (Clear(*Stack, Right, Bottom, *Reach)) {
                                Put(*Stack, Right, Bottom);
                                return;
                            }
                        continue;
                    }
                    for (int Edge = Right - kStep; Edge - Widest >= 0; Edge -= kStep)
                        if (const int Bottom = Lowered(*Stack, Edge, *Reach);
                            Clear(*Stack, Edge, Bottom, *Reach)) {
                            Put(*Stack, Edge, Bottom);
                            return;
                        }
                }
                if (!Made)
                    break;
            }
    // Nowhere clear: the lowest stack that is whole in the picture, as low
    // as the lesson's drawing lets it go; where none is, where it always
    // stood.
    std::optional<std::pair<int, int>> Fewest;
    int Least = FPictureSize.Height + 1;
    for (int Way = 0;; ++Way) {
        bool Made = false;
        for (const int LevelLines : {1, 2}) {
            const std::optional<TStack> Stack =
                Level || LevelLines == 1 ? Make(Way, LevelLines) : std::nullopt;
            if (!Stack)
                continue;
            Made = true;
            const std::vector<TRect> All = Boxes(*Stack, Right, FPictureSize.Height);
            int Top = FPictureSize.Height;
            for (const TRect& R : All)
                Top = std::min(Top, R.Top);
            const int Tall = FPictureSize.Height - Top;
            if (Tall < Least &&
                std::all_of(All.begin(), All.end(), [](const TRect& R) { return R.Left >= 0; })) {
                Least = Tall;
                Fewest = {Way, LevelLines};
            }
        }
        if (!Made)
            break;
    }
    if (Fewest) {
        const TStack Stack = *Make(Fewest->first, Fewest->second);
        Put(Stack, Right, Lowered(Stack, Right, FLessonReach));
        return;
    }
    const TStack Stack = *Make(0, 1);
    Put(Stack, Right, Always(Stack));
}

int TThetaHighlight::PeeledSideTop(int Right) const
{
    // The feet and the tops of the side's segments seen face on, left of
    // Right.
    const TProjection& FaceOn = FViews[kFaceOnView];
    int Top = FPictureSize.Height;
    for (int I = 0; I <= kPointCount; ++I) {
        const TVector3 Foot = FinalFoot(I);
        for (const double Z : {-1.0, 0.0, 1.0})
            if (const TPoint At = FaceOn.Project({Foot.X, Foot.Y, Z}); At.X < Right)
                Top = std::min(Top, At.Y);
    }
    return Top;
}

std::optional<TRect> TThetaHighlight::ContinuedArea(const TRect& Readout, TCurveChoice Curve) const
{
    // Left of the circle seen face on, above the readout, below the lowest
    // the lesson's unrolled side goes; where the large readout leaves no
    // room there, above the unrolled side, left of the circle seen
    // obliquely.
    const TProjection& FaceOn = FViews[kFaceOnView];
    const TProjection& Oblique = FViews[kObliqueView];
    int Lowest = 0;
    int Highest = FPictureSize.Height;
    for (int I = 0; I <= kPointCount; ++I) {
        const TVector3 Foot = UnrolledFoot(LessonAngle(I));
        for (const double Z : {-1.0, 1.0}) {
            Lowest = std::max(Lowest, Oblique.Project({Foot.X, Foot.Y, Z}).Y);
            Highest = std::min(Highest, Oblique.Project({Foot.X, Foot.Y, Z}).Y);
        }
    }
    int ObliqueLeft = FPictureSize.Width;
    for (int I = 0; I < kPointCount; ++I)
        ObliqueLeft = std::min(
            ObliqueLeft, Oblique.Project(CirclePoint(std::cos(LessonAngle(I)), std::sin(LessonAngle(I)))).X);
    const int Bottom = Readout.Top - kContinuedMargin / 2;
    const TRect Between{kContinuedMargin,
                        std::max(Lowest + 2 * kContinuedMargin, Bottom - kContinuedMostHeight),
                        FaceOn.Project(CirclePoint(-1, 0)).X - kContinuedMargin, Bottom};
    // Above it, the room the labels' equation of the curve takes over the
    // crest is left to it, at the labels' size.
    const int Equation = kContinuedTextRow * (FLarge ? kLargeReadoutScale : 1);
    const TRect Above{
        kContinuedMargin, kContinuedMargin, ObliqueLeft - kContinuedMargin,
        std::min(Highest - kContinuedMargin - Equation, kContinuedMargin + kContinuedMostHeight)};
    // Clear of the lesson's drawing, of the readouts and of the shift's mark.
    const auto Free = [&](const TRect& Area) {
        return ClearOfLesson(Area, 0, FReach) && Area.Intersected(Readout).IsEmpty() &&
               Area.Intersected(FShiftMarkArea).IsEmpty();
    };
    for (const TRect& Area : {Between, Above})
        if (Area.Width() >= 3 * kContinuedLeast && Area.Height() >= kContinuedLeast && Free(Area))
            return Area;
    // Where neither has room (the large readout at the design size): below
    // the unrolled axis, a row of the labels' tick names left beside it,
    // over the longest run of the lesson's points whose segments keep a
    // margin clear of the box (the sine's first half; the cosine's leaves
    // too little); above the axis the curve's equation has its place. The
    // side's ends stand from -1 to 1.
    int AxisY = 0;
    for (int I = 0; I <= kPointCount; ++I) {
        const TVector3 Foot = UnrolledFoot(LessonAngle(I));
        AxisY = std::max(AxisY, Oblique.Project({Foot.X, Foot.Y, 0}).Y);
    }
    const int Top = AxisY + kContinuedMargin + Equation;
    const int Lower = std::min(Bottom, Top + kContinuedMostHeight);
    // With the other curve drawn beside the lesson's, clear of both.
    const bool Both = FShown && FShown->Compare.Both;
    std::optional<TRect> Widest;
    int RunFrom = 0;
    for (int I = 1; I <= kPointCount; ++I) {
        const TVector3 Foot = UnrolledFoot(LessonAngle(I));
        const auto Clear = [&](TCurveChoice Of) {
            return Oblique.Project({Foot.X, Foot.Y, CurveHeight(Of, LessonAngle(I))}).Y <=
                   Top - kContinuedMargin;
        };
        if (I < kPointCount && Clear(Curve) && (!Both || Clear(TCurveChoice::Of(!Curve.Cosine()))))
            continue;
        const TVector3 From = UnrolledFoot(LessonAngle(RunFrom));
        const TRect Area{
            std::max(kContinuedMargin, Oblique.Project({From.X, From.Y, 0}).X + kContinuedMargin), Top,
            std::min(ObliqueLeft, Oblique.Project({Foot.X, Foot.Y, 0}).X) - kContinuedMargin, Lower};
        // A period no narrower than the box's least height.
        const double Turns = (kContinuedTo - kContinuedFrom) / kTwoPi;
        if (Area.Width() - 2 * kContinuedMargin >= Turns * kContinuedLeast &&
            Area.Height() >= kContinuedLeast && (!Widest || Area.Width() > Widest->Width()) && Free(Area))
            Widest = Area;
        RunFrom = I;
    }
    if (Widest)
        return Widest;
    // Beside the readouts, left of them, between the lesson's two views:
    // three turns at the least, level with the readouts' middle.
    if (FReach.Above.empty())
        return std::nullopt;
    const int BesideRight = Readout.Left - kContinuedMargin;
    int Up = 0;
    int Down = FPictureSize.Height;
    for (int X = kContinuedMargin; X < BesideRight; ++X) {
        Up = std::max(Up, FReach.Above[static_cast<std::size_t>(X)] + kContinuedMargin);
        Down = std::min(Down, FReach.Below[static_cast<std::size_t>(X)] - kContinuedMargin / 2);
    }
    const int Tall = std::min(kContinuedMostHeight, Down - Up);
    const TRect Beside{kContinuedMargin,
                       std::clamp((Readout.Top + Readout.Bottom - Tall) / 2, Up, std::max(Up, Down - Tall)),
                       BesideRight, 0};
    if (const TRect Area{Beside.Left, Beside.Top, Beside.Right, Beside.Top + Tall};
        Area.Width() - 2 * kContinuedMargin >= 3 * kContinuedLeast && Area.Height() >= kContinuedLeast &&
        Free(Area))
        return Area;
    // Last, a strip along the top of the picture, over the highest the
    // oblique view's drawing and its texts stand, left of its axis of z.
    constexpr int kEdge = kContinuedMargin / 3;
    const int StripRight = Oblique.Project({}).X - kContinuedMargin;
    int StripBottom = FPictureSize.Height;
    for (int X = kEdge; X < StripRight; ++X)
        StripBottom = std::min(StripBottom, FReach.Top[static_cast<std::size_t>(X)] - kEdge);
    if (const TRect Strip{kEdge, kEdge, StripRight, StripBottom};
        Strip.Width() - 2 * kContinuedMargin >= 3 * kContinuedLeast &&
        Strip.Height() >= kContinuedCompactLeast && Free(Strip))
        return Strip;
    return std::nullopt;
}

TThetaHighlight::TContinuedPoint TThetaHighlight::ContinuedAt(double Theta, double Height) const
{
    if (!FContinued)
        return {};
    return {FContinued->ZeroX + Theta * FContinued->PixelsPerRadian,
            FContinued->AxisY - Height * FContinued->PixelsPerUnit};
}

void TThetaHighlight::Put(const TSprite& Sprite, int Left, int Top, TPixel Paper)
{
    TBitmap& Drawn = FDrawing.Bitmap();
    for (int Y = 0; Y < Sprite.Height; ++Y) {
        if (Top + Y < 0 || Top + Y >= FPictureSize.Height)
            continue;
        TPixel* Row = Drawn.ScanLine(Top + Y);
        for (int X = 0; X < Sprite.Width; ++X) {
            const TPixel P = Sprite.Pixels[static_cast<std::size_t>(Y) * Sprite.Width + X];
            if (P != kClear && Left + X >= 0 && Left + X < FPictureSize.Width)
                Row[Left + X] = P == kBlank ? Paper : P;
        }
    }
    MarkTiles(TRect::FromSize(Left, Top, Sprite.Width, Sprite.Height));
}

void TThetaHighlight::DrawContinued(TCurveChoice Curve, double Theta)
{
    const std::optional<TRect> Area = ContinuedArea(FReadoutArea.United(FLevelReadoutArea), Curve);
    if (!Area)
        return;
    TContinued& C = FContinued.emplace();
    C.Area = *Area;
    // A text row above for the lesson's period, one below for the turns;
    // in a low box the period's name left of the curve and the bracket over
    // it joined to the name, the turns' row alone below.
    const std::string TurnName(Tr("１回転（円柱の側面）"));
    C.Compact = Area->Height() < kContinuedLeast;
    const int NameWidth = C.Compact ? FReadout.Text(TurnName, kContinuedText).Width + kContinuedMargin : 0;
    const int CurveLeft = Area->Left + kContinuedMargin + NameWidth;
    const double Inner = Area->Right - kContinuedMargin - CurveLeft;
    // Four turns where each is wide enough, else three that hold the
    // lesson's period and θ.
    if (Inner / ((kContinuedTo - kContinuedFrom) / kTwoPi) < kContinuedLeast) {
        C.From = Theta >= 0 ? -kTwoPi : kContinuedFrom;
        C.To = Theta >= 0 ? kContinuedTo : kTwoPi;
    }
    C.PixelsPerRadian = Inner / (C.To - C.From);
    C.ZeroX = CurveLeft - C.From * C.PixelsPerRadian;
    // The bracket's row over the curve in a low box.
    constexpr int kBracketRow = 6;
    const int TextRow = C.Compact ? std::min(kContinuedTextRow, FReadout.Text("0", kContinuedText).Height)
                                  : kContinuedTextRow;
    if (C.Compact) {
        C.PixelsPerUnit = (Area->Height() - kBracketRow - TextRow) / 2.0 - kDotRadius;
        C.AxisY = Area->Top + kBracketRow + kDotRadius + C.PixelsPerUnit;
    } else {
        C.PixelsPerUnit = (Area->Height() - 2.0 * kContinuedTextRow) / 2 - kDotRadius;
        C.AxisY = Area->Top + Area->Height() / 2.0;
    }
    const auto Pixel = [this](TContinuedPoint P) {
        return TPoint{static_cast<int>(std::lround(P.X)), static_cast<int>(std::lround(P.Y))};
    };
    for (double X = 0; X <= Inner; X += 1) {
        const double T = C.From + X / C.PixelsPerRadian;
        C.Curve.push_back(Pixel(ContinuedAt(T, CurveHeight(Curve, T))));
    }
    C.Foot = Pixel(ContinuedAt(Theta, 0));
    C.Top = Pixel(ContinuedAt(Theta, CurveHeight(Curve, Theta)));
    C.Stretch = {Pixel(ContinuedAt(0, 0)), C.Foot};

    // The paper, the axis and the turns' marks, the curve, then θ over them:
    // all but θ drawn once for the curve, the unit and the language, and
    // copied in from then on.
    MarkTiles(*Area);
    TBitmap& Drawn = FDrawing.Bitmap();
    const auto Rows = [&](auto Copy) {
        for (int Y = Area->Top; Y < Area->Bottom; ++Y)
            Copy(Drawn.ScanLine(Y) + Area->Left,
                 FPaper.Pixels.data() + static_cast<std::ptrdiff_t>(Y - Area->Top) * Area->Width());
    };
    if (FPaper.Area == *Area && FPaper.Cosine == Curve.Cosine() && FPaper.InRadians == FAngleInRadians &&
        FPaper.From == C.From && FPaper.TurnName == TurnName && !FPaper.Pixels.empty()) {
        Rows([&](TPixel* To, const TPixel* From) { std::copy_n(From, Area->Width(), To); });
        DrawContinuedTheta(C);
        return;
    }
    FDrawing.Brush().SetColor(ColorOf(kPaper));
    FDrawing.FillRect(*Area);
    FDrawing.Pen().Color = ColorOf(kContinuedAxis);
    const int AxisY = static_cast<int>(std::lround(C.AxisY));
    FDrawing.MoveTo(CurveLeft - kContinuedMargin / 2, AxisY);
    FDrawing.LineTo(Area->Right - kContinuedMargin / 2, AxisY);
    const int Reach = static_cast<int>(std::lround(C.PixelsPerUnit)) + kDotRadius;
    for (int Turn = static_cast<int>(std::lround(C.From / kTwoPi)); Turn <= std::lround(C.To / kTwoPi);
         ++Turn) {
        const int X = Pixel(ContinuedAt(Turn * kTwoPi, 0)).X;
        FDrawing.MoveTo(X, AxisY - Reach);
        FDrawing.LineTo(X, AxisY + Reach);
        const TSprite& Name = FReadout.Text(SignedAngleText(Turn * kTwoPi, FAngleInRadians), kContinuedText);
        Put(Name, std::clamp(X - Name.Width / 2, Area->Left, Area->Right - Name.Width),
            Area->Bottom - std::max(TextRow, Name.Height), kPaper);
    }
    // The lesson's period: a bracket over it, named.
    const int From = Pixel(ContinuedAt(0, 0)).X;
    const int To = Pixel(ContinuedAt(kTwoPi, 0)).X;
    const int BracketY = C.Compact ? Area->Top + kBracketRow / 3 : Area->Top + kContinuedTextRow;
    const int Legs = C.Compact ? kBracketRow - kBracketRow / 3 : 4;
    FDrawing.Pen().Color = ColorOf(kContinuedAxis);
    FDrawing.MoveTo(From, BracketY + Legs);
    FDrawing.LineTo(From, BracketY);
    FDrawing.LineTo(To, BracketY);
    FDrawing.LineTo(To, BracketY + Legs + 1);
    const TSprite& Turn = FReadout.Text(TurnName, kContinuedText);
    if (C.Compact) {
        // The name at the box's left, joined by a dotted line along the
        // bracket's row.
        const int NameRight = Area->Left + Turn.Width;
        Put(Turn, Area->Left, Area->Top, kPaper);
        for (int X = NameRight + 2; X < From; X += 2)
            FDrawing.FillRect(TRect::FromSize(X, BracketY, 1, 1));
    } else {
        Put(Turn,
            std::clamp((From + To - Turn.Width) / 2, Area->Left,
                       std::max(Area->Left, Area->Right - Turn.Width)),
            std::max(Area->Top, BracketY - Turn.Height), kPaper);
    }
    FDrawing.Pen().Color = ColorOf(kContinuedInk);
    FDrawing.MoveTo(C.Curve.front().X, C.Curve.front().Y);
    for (const TPoint P : C.Curve)
        FDrawing.LineTo(P.X, P.Y);
    FPaper = {*Area, Curve.Cosine(), FAngleInRadians, C.From, TurnName, {}};
    FPaper.Pixels.resize(static_cast<std::size_t>(Area->Width()) * Area->Height());
    Rows([&](const TPixel* From, TPixel* To) { std::copy_n(From, Area->Width(), To); });
    DrawContinuedTheta(C);
}

void TThetaHighlight::DrawContinuedTheta(const TContinued& C)
{
    for (const auto& [Colour, Half] : {std::pair{kInk, kLinePixels / 2}, std::pair{kCore, kCorePixels / 2}}) {
        FDrawing.Pen().Color = ColorOf(Colour);
        FDrawing.Brush().SetColor(ColorOf(Colour));
        Stroke(C.Stretch, Half);
        Stroke({C.Foot, C.Top}, Half);
    }
    FDrawing.Pen().Color = ColorOf(kInk);
    FDrawing.Brush().SetColor(ColorOf(kInk));
    Dot(C.Foot);
}

const TSprite& TThetaHighlight::Readout(const TSprite& Own, TSprite& Large) const
{
    if (!FLarge)
        return Own;
    constexpr int S = kLargeReadoutScale;
    Large.Width = Own.Width * S;
    Large.Height = Own.Height * S;
    Large.Pixels.resize(static_cast<std::size_t>(Large.Width) * Large.Height);
    for (int Y = 0; Y < Large.Height; ++Y)
        for (int X = 0; X < Large.Width; ++X)
            Large.Pixels[static_cast<std::size_t>(Y) * Large.Width + X] =
                Own.Pixels[static_cast<std::size_t>(Y / S) * Own.Width + X / S];
    return Large;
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
