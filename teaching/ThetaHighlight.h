#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"
#include "Formulas.h"
#include "Graphics.h"
#include "Projection.h"
#include "ReadoutSprite.h"
#include "Solve.h"

// What an angle θ set by hand shows over the lesson's picture: in both views
// P on the circle, the arc from 0 to θ, the radius OP and the angle at O;
// once the lesson has dropped the perpendiculars, PH and its foot H; once it
// has raised them, PH standing upright on P; once it has peeled the side,
// the segment on the unrolled side, its foot and the θ axis from 0 to it,
// and beside the lesson's one period the curve continued on either side of
// it (θ from −4π to 4π, as far as θ goes, at a smaller scale, each turn of the cylinder's side
// marked), with θ's segment, its foot and the stretch of the axis from 0 to
// θ, as long as the arc with all its turns; and the readout of θ, its sine
// or cosine, and where P stands. Beside the lesson it shows, when chosen, the
// other curve on the unrolled side (dashed, with its name and the shift of
// π/2 between the two crests) and the level line sin θ = k or cos θ = k with
// its crossings and the readout of its solutions.
//
// θ may be any angle within two turns each way: P, H and the segments
// stand where θ lands on the circle, as at θ ± 360°; the angle at O is
// drawn as a spiral, one loop a turn, the way θ turns. Every point is found with the
// lesson's formulas and projections, so it stands on what the lesson drew
// wherever θ is one of its points.
//
// Like the teaching labels, it is a picture of its own, the lesson's
// picture's size times Zoom, transparent where it shows nothing, drawn
// toolkit-free and magnified pixel for pixel, the same pixels on every
// surface; a surface shows it over the lesson's picture (and the labels), or
// composes it with Compose. It never draws into the lesson's picture.
class TThetaHighlight {
public:
    // The highlight's colour: a deep green, apart from the lesson's red,
    // blue, grey and black, at 5.4 : 1 against white.
    static constexpr TPixel kInk = 0xFF007A4Du;
    // Its lines are double: two thin lines of the ink about a pale core of
    // the same green, so that printed in grey they stay apart from the
    // lesson's lines, which are one pixel wide and solid whatever their
    // colour; P and H are solid dots of the ink.
    static constexpr TPixel kCore = 0xFFB4E2CBu;
    // The lines' whole width and their core's, and the radius of the dots,
    // in picture pixels.
    static constexpr int kLinePixels = 5;
    static constexpr int kCorePixels = 3;
    static constexpr int kDotRadius = 3;
    // How many times the large readout's pixels are magnified: as the large
    // labels' (TTeachingLayer::kLargeScale).
    static constexpr int kLargeReadoutScale = 2;
    // The other curve's colour: a purple apart from the lesson's red, blue,
    // grey and black and from the highlight's green, at 7.0 : 1 against
    // white; its curve is dashed, so that it stays apart from the lesson's
    // in grey too.
    static constexpr TPixel kOtherInk = 0xFF8E24AAu;
    // The level line's colour: a deep orange at 5.5 : 1 against white,
    // drawn three pixels wide where the lesson's lines are one.
    static constexpr TPixel kLevelInk = 0xFFB34700u;

    // What it shows in one view, in picture pixels, where the lesson's
    // projection of that view puts each point.
    struct TFigure {
        // From stage 1 on: O, P, the circle's arc from angle 0 to P (through
        // the lesson's points, as the circle is drawn) and the angle's small
        // arc about O.
        TPoint O, P;
        std::vector<TPoint> Arc, AngleArc;
        // From stage 2 on: H, the foot of the perpendicular from P.
        TPoint H;
        // From stage 3 on: the top of PH stood upright on P.
        TPoint Top;
        // At stage 4: the foot on the unrolled side, the top of the segment
        // standing there, and the unrolled θ axis from 0 to the foot.
        TPoint Foot, UnrolledTop;
        std::vector<TPoint> Axis;
    };

    // The continued curve, at stage 4, in picture pixels: its box, where θ
    // = 0 stands on its axis and how many pixels a radian and a unit of
    // height take; the curve from kContinuedFrom to kContinuedTo, θ's foot
    // and top, and the axis from 0 to θ.
    static constexpr double kContinuedFrom = -2 * kTwoPi;
    static constexpr double kContinuedTo = 2 * kTwoPi;
    // The continued curve's ink: a red paler than the lesson's own.
    static constexpr TPixel kContinuedInk = 0xFFF0A0A0u;
    struct TContinued {
        TRect Area;
        // The turns it shows: kContinuedFrom to kContinuedTo where its box
        // is wide enough; else three, the lesson's period and θ among them
        // (−2π to 4π, or −4π to 2π below 0).
        double From = kContinuedFrom;
        double To = kContinuedTo;
        // Where its box is low: the period's name left of the curve, one row
        // of texts below it.
        bool Compact = false;
        double ZeroX = 0;
        double AxisY = 0;
        double PixelsPerRadian = 0;
        double PixelsPerUnit = 0;
        std::vector<TPoint> Curve;
        TPoint Foot, Top;
        std::vector<TPoint> Stretch;
    };
    // Where θ stands on the continued curve, before rounding to pixels.
    struct TContinuedPoint {
        double X = 0;
        double Y = 0;
    };
    TContinuedPoint ContinuedAt(double Theta, double Height) const;

    // What is shown beside the lesson in one view, in picture pixels.
    struct TCompareFigure {
        // Both curves, at stage 4: the other curve's tops at every lesson
        // point, index 0 to kPointCount, and the feet its segments stand
        // on; the arrow of the shift along the axis, from the sine's crest
        // at π/2 to the cosine's at 0; with θ set by hand, the other
        // curve's segment at θ on the unrolled side, and on the circle the
        // perpendicular from P that shows its value.
        std::vector<TPoint> OtherTops, OtherFeet;
        TPoint ArrowFrom, ArrowTo;
        TPoint OtherFoot, OtherTop, OtherH, P;
        // The level line, from stage 1 on: the chord at height k across
        // the circle (for the cosine, the line x = k); at stage 4 the line
        // at height k across the unrolled side. Its crossings, in the order
        // of LevelSolutions: with the circle, and with the segments standing
        // on it (stage 3) or with the curve (stage 4).
        std::vector<TPoint> Chord, LevelLine, CircleCrossings, CurveCrossings;
    };

    // PictureSize is the lesson's picture, unmagnified; Views the lesson's
    // two views in ViewTable's order, as projected onto that picture.
    // Large: the readout at twice its size, each of its pixels a 2 x 2
    // block, as the large labels are; the lines and dots unchanged.
    TThetaHighlight(TSize PictureSize, std::array<TProjection, 2> Views, int Zoom, bool AngleInRadians,
                    bool Large = false);
    TThetaHighlight(const TThetaHighlight&) = delete;
    TThetaHighlight& operator=(const TThetaHighlight&) = delete;

    int Zoom() const { return FZoom; }
    bool Large() const { return FLarge; }
    // The readout at twice its size or its own, from the next Show on.
    void SetLarge(bool Large) { FLarge = Large; }
    // The readout in radians or in degrees, from the next Show on.
    void SetAngleInRadians(bool InRadians) { FAngleInRadians = InRadians; }
    // Whether it shows anything.
    bool Shown() const { return FShown.has_value(); }
    // Whether the readouts (θ's and the solutions') are written, from the
    // next Show on; they are by default. A question on paper leaves them out.
    void SetReadouts(bool Written) { FReadouts = Written; }

    // Shows θ (radians, −4π to 4π) as the picture stands after Stage steps
    // of Curve; none, or stage 0, shows nothing. Returns the areas of the
    // layer that changed, in its pixels: those of the marks taken away and
    // of the marks put in their place where their pixels differ, nothing
    // when all stays as it was.
    // Compare adds what is shown beside the lesson: the other curve (from
    // stage 4 on) and the level line; it alone shows them with no θ.
    std::vector<TRect> Show(int Stage, TCurveChoice Curve, std::optional<double> Theta,
                            TCompareChoice Compare = {});

    // The layer's pixels: Zoom times the picture's size, 0xAARRGGBB, alpha
    // 0 or 255; none when the memory for it could not be had.
    const TBitmap& Layer() const { return FLayer; }
    // Rectangles of the layer that hold every opaque pixel, none two
    // overlapping, in the layer's pixels: runs of the tiles it is kept in.
    std::vector<TRect> Marks() const;
    // Puts the layer's opaque pixels over Target (the picture magnified Zoom
    // times, the layer's size) within Area.
    void Compose(TBitmap& Target, const TRect& Area) const;

    // What is shown in each view, in ViewTable's order, and where the
    // readout stands, in picture pixels; meaningful while Shown().
    const std::array<TFigure, 2>& Figures() const { return FFigures; }
    TRect ReadoutArea() const { return FReadoutArea; }
    // The continued curve as shown, none before stage 4 or where the picture
    // has no room for it.
    const std::optional<TContinued>& Continued() const { return FContinued; }
    // What is shown beside the lesson in each view, and where its texts
    // stand (the solutions' readout, the other curve's name, the shift's
    // mark), in picture pixels; empty where not shown. On the continued
    // curve, the level line's ends and its crossings.
    const std::array<TCompareFigure, 2>& CompareFigures() const { return FCompareFigures; }
    TRect LevelReadoutArea() const { return FLevelReadoutArea; }
    TRect OtherNameArea() const { return FOtherNameArea; }
    TRect ShiftMarkArea() const { return FShiftMarkArea; }
    const std::vector<TPoint>& ContinuedLevel() const { return FContinuedLevel; }
    const std::vector<TPoint>& ContinuedCrossings() const { return FContinuedCrossings; }

private:
    // What was last shown.
    struct TShown {
        int Stage;
        TCurveChoice Curve;
        std::optional<double> Theta;
        std::string Readout;
        bool Large;
        TCompareChoice Compare;
        std::string LevelReadout;
        bool Readouts;
        bool operator==(const TShown& Other) const
        {
            return Stage == Other.Stage && Curve.Sin == Other.Curve.Sin && Curve.Cos == Other.Curve.Cos &&
                   Theta == Other.Theta && Readout == Other.Readout && Large == Other.Large &&
                   Compare == Other.Compare && LevelReadout == Other.LevelReadout &&
                   Readouts == Other.Readouts;
        }
    };

    // A text's sprite placed on the layer.
    struct TPlacedSprite {
        const TSprite* Sprite;
        TRect Area;
    };

    TFigure FigureIn(const TProjection& View, int Stage, TCurveChoice Curve, double Theta) const;
    static TCompareFigure CompareFigureIn(const TProjection& View, const TShown& Shown);
    // Draws what is shown beside the lesson, and places its texts.
    void DrawCompare(const TShown& Shown);
    // The other curve's name, once the readouts and the continued curve
    // have their places: clear of them.
    void PlaceOtherName();
    // With θ and both curves: the other curve's value at θ, over the rest.
    void DrawOtherValue();
    // Lines and dots from now on in Colour.
    void Ink(TPixel Colour);
    // Line in pieces Dash pixels long, Gap pixels apart, Half pixels wide
    // on each side of the lesson's own.
    void DashedStroke(TPoint From, TPoint To, int Half, int Dash, int Gap);
    void Arrow(TPoint From, TPoint To);
    // Places Sprite with its top-left at At, held inside the picture, and
    // marks its tiles; its area.
    TRect Place(const TSprite& Sprite, TPoint At);
    // The level line across the continued curve, with its crossings there.
    void DrawContinuedLevel(TCurveChoice Curve, double K);
    // The figure's lines, in the order they are drawn.
    static std::vector<std::vector<TPoint>> Lines(const TFigure& Figure, int Stage);
    void DrawDots(const TFigure& Figure, int Stage);
    // Line drawn Half pixels wide on each side of the lesson's own.
    void Stroke(const std::vector<TPoint>& Line, int Half);
    void Dot(TPoint At);
    // The continued curve's box, beside the readout and clear of the lesson's
    // unrolled side; none without room.
    std::optional<TRect> ContinuedArea(const TRect& Readout, TCurveChoice Curve) const;
    // Where the lesson's drawing after step 4 stands, column by column of
    // the picture, with the rows its labels take beside it: the oblique
    // view's from Top to Above (both in), the face-on view's from Below
    // down. Empty before step 4.
    struct TReach {
        std::vector<int> Top, Above, Below;
    };
    void MeasureReach(const TShown& Shown);
    // Whether Area stands clear of the lesson's drawing by Gap pixels.
    bool ClearOfLesson(const TRect& Area, int Gap, const TReach& Reach) const;
    // Places θ's readout and the solutions' above it, clear of the lesson's
    // drawing; lines joined where the stack is too tall for its room.
    void PlaceReadouts(const TShown& Shown);
    // The highest the peeled side stands seen face on, left of Right.
    int PeeledSideTop(int Right) const;
    void DrawContinued(TCurveChoice Curve, double Theta);
    // θ's segment, foot and stretch on it.
    void DrawContinuedTheta(const TContinued& C);
    // Sprite's pixels into the drawing at Left, Top, its halo on Paper.
    void Put(const TSprite& Sprite, int Left, int Top, TPixel Paper);
    // A readout's lines in Ink as one sprite Into, each flush right; where
    // each stands in it, in Areas.
    const TSprite& ReadoutLines(const std::vector<std::string>& Lines, TPixel Ink, TSprite& Into,
                                std::vector<TRect>& Areas);
    // The readout's sprite Own at the readout's size, magnified into Large
    // when large.
    const TSprite& Readout(const TSprite& Own, TSprite& Large) const;
    // The tiles Area of the picture touches become marked.
    void MarkTiles(const TRect& Area);
    // The marked tiles as rectangles of the picture, a run of them in a row
    // at a time.
    std::vector<TRect> TileRuns(const std::vector<bool>& Tiles) const;
    // Areas of the picture in the layer's pixels.
    std::vector<TRect> InLayer(std::vector<TRect> Areas) const;
    // Brings the layer within Tile of the picture to the drawing and the
    // readout; whether any of its pixels changed.
    bool Transfer(const TRect& Tile);

    TSize FPictureSize;
    std::array<TProjection, 2> FViews;
    int FZoom;
    bool FAngleInRadians;
    TBitmap FLayer;
    // The highlight drawn at the picture's own size, white where it shows
    // nothing: lines drawn as the lesson draws its own.
    TCanvas FDrawing;
    bool FLarge;
    bool FReadouts = true;
    TReadoutSprite FReadout;
    // The readout magnified, while large.
    TSprite FLargeReadout;
    TRect FReadoutArea;
    // The texts beside the lesson: the solutions, the other curve's name,
    // the shift's mark; each magnified, while large.
    TReadoutSprite FNameText, FShiftText;
    TSprite FLargeLevel, FLargeName, FLargeShift;
    TRect FLevelReadoutArea, FOtherNameArea, FShiftMarkArea;
    // The other curve's name to place, and the point below its trough.
    const TSprite* FOtherName = nullptr;
    TPoint FOtherNameBelow;
    // The texts shown, in the order they are put over the drawing.
    std::vector<TPlacedSprite> FSpritesShown;
    std::array<TCompareFigure, 2> FCompareFigures;
    std::vector<TPoint> FContinuedLevel, FContinuedCrossings;
    std::optional<TShown> FShown;
    std::optional<TContinued> FContinued;
    // The continued curve but θ, as last drawn, and what it was drawn for.
    struct TPaper {
        TRect Area;
        bool Cosine = false;
        bool InRadians = false;
        double From = 0;
        std::string TurnName;
        std::vector<TPixel> Pixels;
    } FPaper;
    TSprite FReadoutBoth;
    std::vector<TRect> FReadoutLineAreas;
    // The solutions' lines, and where each stands in them.
    TSprite FLevelLines;
    std::vector<TRect> FLevelLineAreas;
    // The lesson's drawing with what is shown beside it, and alone, and
    // what they were measured for.
    TReach FReach, FLessonReach;
    struct TReachFor {
        int Stage;
        bool Cosine;
        TCompareChoice Compare;
        bool Large;
        TRect ShiftMark;
        bool operator==(const TReachFor&) const = default;
    };
    std::optional<TReachFor> FReachFor;
    std::array<TFigure, 2> FFigures;
    // The layer in tiles of the picture: those that may hold opaque pixels.
    int FTilesAcross = 0;
    std::vector<bool> FTiles;
};
