#pragma once

#include <functional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include "Graphics.h"

// Draws into a 32-bit bitmap with a pen, a brush and a font.
//
// Lines are rastered here, not by QPainter, so that pen modes are exact and a
// line drawn twice in the same direction covers the very same pixels. Text is
// left to QPainter.
class TCanvas {
public:
    // A white bitmap of the given size. When the bitmap cannot be allocated
    // the canvas stays empty and every drawing call does nothing.
    explicit TCanvas(QSize Size);

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    QFont& Font() { return FFont; }
    QPoint PenPos() const { return FPenPos; }
    const QImage& Bitmap() const { return FBitmap; }

    void MoveTo(int X, int Y);
    // Draws from the pen position to (X, Y), leaving out the pixel at (X, Y).
    void LineTo(int X, int Y);
    // The top-left corner of the text cell at (X, Y); the pen moves to the
    // right end of the text.
    void TextOut(int X, int Y, const QString& Text);
    void FillRect(const TRect& Rect);
    TRect ClipRect() const { return {0, 0, FBitmap.width(), FBitmap.height()}; }

    // The area drawn since the last call, and a clean slate after it.
    QRegion TakeChanged();
    // Called when drawing first changes the bitmap after TakeChanged.
    std::function<void()> OnChange;
    // Called by every MoveTo (Drawn false) and LineTo (Drawn true) with the
    // new pen position; lets a caller follow the path a drawing takes.
    std::function<void(bool Drawn, QPoint To)> OnPenMove;

private:
    void Line(qint64 X0, qint64 Y0, qint64 X1, qint64 Y1);
    void MarkChanged(const QRect& Area);

    QImage FBitmap;
    TPen FPen;
    TBrush FBrush;
    QFont FFont;
    QPoint FPenPos;
    std::vector<QRect> FChanged;
};

// A font of the Mincho faces the lesson's texts ask for, best first. The
// first name alone would fall back to a gothic face where it is missing, so
// every Mincho face the system may have is named.
QFont MinchoFont();

// The font a new canvas writes with: a Mincho face at 12 pixels, unsmoothed,
// so that the full-width letters show and the picture keeps few colours.
QFont DefaultCanvasFont();
