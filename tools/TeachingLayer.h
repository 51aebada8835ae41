#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include "LessonGeometry.h"

// A moment of the lesson, as far as the teaching layer tells it apart.
struct TLessonMoment {
    // The running step, 1 to 4.
    int Step = 1;
    // Steps 2 and 3: the index of the point P stands at, 0 to kPointCount.
    int Point = 0;
    // The step has drawn its last: the picture it leaves.
    bool Finished = false;
    bool operator==(const TLessonMoment&) const = default;
};

// One piece of the layer drawn over a picture: an opaque shape with its
// pixels given, the rest of its rectangle left as it was.
class TSprite {
public:
    // Picture holds the shape in its opaque pixels (alpha 255); every other
    // pixel must be fully transparent.
    explicit TSprite(QImage Picture);

    QSize Size() const { return FPicture.size(); }
    // Copies the shape's pixels into Target (RGB32) with its top-left at
    // TopLeft, clipped to Target.
    void DrawInto(QImage& Target, QPoint TopLeft) const;
    // The pixels the shape covers, with its top-left at TopLeft.
    QRegion Covered(QPoint TopLeft) const;

private:
    struct TRun {
        int Y, X0, X1;
    };
    QImage FPicture;
    std::vector<TRun> FRuns;
};

// A sprite placed on the picture.
struct TMark {
    const TSprite* Sprite = nullptr;
    QPoint TopLeft;
    QRect Rect() const { return {TopLeft, Sprite->Size()}; }
    bool operator==(const TMark&) const = default;
};

// What a teacher writes over the lesson's picture: O at the origin; in steps
// 2 and 3 P, H and the angle; after the last step the ticks of the unrolled
// curve, +1 and −1 and its equation; and on every picture the running step's
// caption. Everything stands where the lesson's geometry puts the thing it
// names, in pixels of the picture magnified Zoom times; the text is drawn at
// that size, smoothed, in the lesson's Mincho face, on a white halo.
//
// The shapes use few colours (the text's smoothing in kTextLevels steps over
// white, the lesson's own grey), so that a GIF keeps within its palette.
class TTeachingLayer {
public:
    static constexpr int kTextLevels = 8;

    struct TTexts {
        // Caption and hint of the step buttons 1 to 4, as the window shows them.
        std::array<QString, 4> Captions;
        std::array<QString, 4> Hints;
    };

    // PictureSize is the lesson's picture, unmagnified; PixelOrigin its
    // drawing control's pixel origin.
    TTeachingLayer(QSize PictureSize, QPoint PixelOrigin, int Zoom, bool Cosine, bool AngleInRadians,
                   TTexts Texts);
    ~TTeachingLayer();

    int Zoom() const { return FZoom; }
    // The marks of Moment, in drawing order.
    std::vector<TMark> MarksOf(const TLessonMoment& Moment);
    // Draws Marks onto Picture (RGB32, magnified).
    static void Draw(QImage& Picture, const std::vector<TMark>& Marks);

    // The angle of point Index as the readout names it: "120°", or "2π/3".
    static QString AngleText(int Index, bool InRadians);
    // The step's caption and hint as one heading, as the window's button and
    // its tool tip read together.
    QString Heading(int Step) const;
    // Where the tick of angle Theta stands on the unrolled curve of the
    // upper view, in magnified pixels: at the centre of the pixel of the
    // foot the last step leaves there.
    QPointF TickCentre(double Theta) const;

private:
    // Where a mark stands: the centre of pixel P of the lesson's picture, in
    // magnified pixels.
    QPointF Centre(QPoint P) const;
    // The point lies on the picture: what stands there can be named. A
    // picture smaller than the lesson's views cuts them off.
    bool Shows(QPointF Point) const;
    // A sprite whose rectangle lies Gap magnified pixels from Anchor in the
    // direction Towards (any length), measured from its nearest edge, kept
    // inside the picture. Where it would cover one of the labels in Others
    // it turns, a little at a time, to the nearest direction where it does
    // not.
    TMark PlaceBeside(const TSprite& Sprite, QPointF Anchor, QPointF Towards, double Gap,
                      const std::vector<TMark>& Others = {}) const;
    TMark PlaceCentred(const TSprite& Sprite, QPointF Centre) const;
    // Text in the lesson's Mincho; Formula in its proportional cut.
    const TSprite& Text(const QString& Text, int Pixels, bool Formula = true);
    const TSprite& Line(QSize Size, QRgb Colour);
    // The screen direction of the space vector V in View.
    QPointF Direction(int View, const TVector3& V) const;

    void AddOrigin(std::vector<TMark>& Marks);
    void AddPointAndFoot(std::vector<TMark>& Marks, int Point);
    void AddCurveTicks(std::vector<TMark>& Marks);

    QSize FPictureSize;
    TLessonGeometry FGeometry;
    int FZoom;
    bool FCosine;
    bool FAngleInRadians;
    TTexts FTexts;
    std::unordered_map<QString, std::unique_ptr<TSprite>> FSprites;
    TLessonMoment FLastMoment{-1, -1, false};
    std::vector<TMark> FLastMarks;
};
