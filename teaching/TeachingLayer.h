#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AngleText.h"
#include "Bitmap.h"
#include "Graphics.h"
#include "LessonMoment.h"
#include "Projection.h"

// What a teacher writes over the lesson's picture: O at the origin; in steps
// 2 and 3 P, H and the angle θ; after the last step the ticks of the
// unrolled curve, +1 and −1 and its equation; and on every picture the
// running step's caption. Each mark stands where the lesson's geometry puts
// the thing it names at that moment.
//
// The layer is a picture of its own, the lesson's picture's size times Zoom,
// transparent (alpha 0) where it shows nothing, drawn with the canvas's glyph
// tables and plain raster code, so that it is the same pixels on every
// surface: the window, the page and the exporter. It never draws into the
// lesson's picture; a surface shows it over that picture, or composes the
// two with Compose.
class TTeachingLayer {
public:
    struct TTexts {
        // Caption and hint of the step buttons 1 to 4, as the window shows them.
        std::array<std::string, 4> Captions;
        std::array<std::string, 4> Hints;
        // How a step's caption ({1}) and hint ({2}) read together as its
        // heading, and the names of the origin, the point P and the foot H,
        // in the language shown.
        std::string HeadingFormat = "{1}　{2}";
        std::string Origin = "Ｏ";
        std::string Point = "Ｐ";
        std::string Foot = "Ｈ";
    };

    // PictureSize is the lesson's picture, unmagnified; Views the lesson's
    // two views in ViewTable's order, as projected onto that picture. Large:
    // the labels and the step's heading at twice their size, each of their
    // pixels a 2 x 2 block over the picture's own (a long heading wrapped to
    // the picture's width); the picture and the ticks unchanged.
    TTeachingLayer(TSize PictureSize, std::array<TProjection, 2> Views, int Zoom, bool Cosine,
                   bool AngleInRadians, TTexts Texts, bool Large = false);
    ~TTeachingLayer();
    TTeachingLayer(const TTeachingLayer&) = delete;
    TTeachingLayer& operator=(const TTeachingLayer&) = delete;

    int Zoom() const { return FZoom; }
    bool Cosine() const { return FCosine; }
    bool Large() const { return FLarge; }
    bool AngleInRadians() const { return FAngleInRadians; }
    const std::array<TProjection, 2>& Views() const { return FViews; }
    // How many times a label's pixels are magnified over the picture's.
    static constexpr int kLargeScale = 2;

    // A label now shown that names a point of the lesson: O, P or H, the
    // angle's readout, or the name of a tick of the unrolled curve.
    struct TNamedLabel {
        // 'O', 'P' or 'H'; 'A' for the angle's readout under the circle,
        // 'T' for a tick of θ (0, π/2 … 2π), 'L' for one of the levels +1
        // and −1.
        char Name = 0;
        // 0 below (face on), 1 above (oblique), as in ViewTable.
        int View = 0;
        // The point named and the label's rectangle, in the picture's pixels.
        TPoint Point;
        TRect Label;
        // Standing over the picture, whole: the lines under its letters and
        // halo hidden.
        bool Over = false;
        // The leader's dots, one pixel each; none while the label stands by
        // its point.
        std::vector<TRect> Leader;
    };
    // The labels naming O, P and H now shown, then the angle's readout and
    // the ticks' names; each label so wanted is shown.
    std::vector<TNamedLabel> NamedLabels() const;

    // Brings the layer to Moment, with Picture the lesson's picture as that
    // moment shows it (labels go where it has nothing drawn). Returns the
    // areas of the layer that changed, in the layer's pixels; none when the
    // marks stay as they were, which is most moments, so the cost of the
    // layer is paid only where a mark moves.
    //
    // Highlight, when given, is a layer of this one's size shown over it
    // (the highlight of θ set by hand): its opaque pixels are taken, as
    // the marks placed before a label are, so that a label stands beside
    // its lines, dots and readout, or away from them with a leader, and
    // over them only where nothing within reach is free.
    std::vector<TRect> Show(const TLessonMoment& Moment, const TBitmap& Picture,
                            const TBitmap* Highlight = nullptr);
    // The picture has moved on to Moment, which the layer does not show: its
    // changes are kept for the next Show, so that a surface that shows only
    // some moments (one in a few of a fast turn) pays for the others no more
    // than keeping their changed areas. The next Show draws what a layer
    // shown every moment would.
    void Pass(const TLessonMoment& Moment);
    // Clears the layer (nothing shown), as before step 1.
    std::vector<TRect> Clear();

    // The layer's pixels: Zoom times the picture's size, 0xAARRGGBB, alpha 0
    // or 255.
    const TBitmap& Layer() const { return FLayer; }

    // The rectangles of the marks now shown, in the layer's pixels: every
    // opaque pixel lies in one of them (a label's, or a dot of its leader),
    // and no two of them overlap.
    std::vector<TRect> Marks() const;

    // Puts the layer's opaque pixels over Target (the picture magnified Zoom
    // times, the layer's size) within Area.
    void Compose(TBitmap& Target, const TRect& Area) const;

    // The step's caption and hint as one heading, as the window's button and
    // its tool tip read together.
    std::string Heading(int Step) const;

private:
    // The layer's parts (its ink map, sprites, the lesson's marks and the
    // place search) and the moments it last looked at.
    struct TState;
    TSize FPictureSize;
    std::array<TProjection, 2> FViews;
    int FZoom;
    bool FCosine;
    bool FAngleInRadians;
    TTexts FTexts;
    bool FLarge;
    TBitmap FLayer;
    std::unique_ptr<TState> FState;
};

// The angle of lesson point Index as the lesson names it: "120°", or in
// radians as a fraction of π in lowest terms ("2π/3", "π", "0"); the same
// text as AngleText(TDegrees) of its degrees.
std::string AngleText(int Index, bool InRadians);
