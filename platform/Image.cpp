#include "Image.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* Owner) : QWidget(Owner)
{
    // Paint() covers every pixel it is asked for, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>(size());
        FCanvas->OnChange = [this] { RequestDeferredPaint(); };
    }
    return *FCanvas;
}

void TImage::RequestDeferredPaint()
{
    // One paint request per batch of drawing, sent when the loop next runs.
    if (FUpdatePending)
        return;
    FUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FUpdatePending = false;
            if (!FCanvas)
                return;
            if (FHoldDepth > 0) {
                // The changes stay in the canvas for the next Repaint or the hold's end.
                if (!std::exchange(FPaintHeld, true))
                    FHeldImages.emplace_back(this);
                return;
            }
            update(ScreenArea(FCanvas->TakeChanged()));
        },
        Qt::QueuedConnection);
}

QRegion TImage::ScreenArea(const QRegion& Changed) const
{
    // At a fractional display scale the toolkit rounds the area to screen
    // pixels and may leave out some that a changed picture pixel reaches:
    // one picture pixel more round every rectangle brings them in.
    const qreal Scale = devicePixelRatioF();
    if (Scale == std::floor(Scale))
        return Changed;
    QRegion Area;
    for (const QRect& Rect : Changed)
        Area += Rect.adjusted(-1, -1, 1, 1);
    return Area;
}

TDeferredPaintHold::TDeferredPaintHold() { ++TImage::FHoldDepth; }

TDeferredPaintHold::~TDeferredPaintHold()
{
    if (--TImage::FHoldDepth > 0)
        return;
    for (const QPointer<TImage>& Image : std::exchange(TImage::FHeldImages, {})) {
        if (Image) {
            Image->FPaintHeld = false;
            Image->RequestDeferredPaint();
        }
    }
}

void TImage::Repaint()
{
    if (FCanvas) {
        const QRegion Changed = FCanvas->TakeChanged();
        // With nothing changed one pixel is still painted, so that Paint runs
        // as a repaint promises.
        repaint(Changed.isEmpty() ? QRegion(0, 0, 1, 1) : ScreenArea(Changed));
    } else {
        repaint();
    }
    if (OnRepaint)
        OnRepaint();
}

void TImage::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    FPainter = &Painter;
    FPaintRegion = Event->region();
    Paint();
    FPainter = nullptr;
}

void TImage::Paint()
{
    if (!FPainter)
        return;
    QRegion Uncovered = FPaintRegion;
    if (FCanvas && !FCanvas->Bitmap().isNull()) {
        const QImage& Bitmap = FCanvas->Bitmap();
        const qreal Scale = devicePixelRatioF();
        for (const QRect& Area : FPaintRegion.intersected(Bitmap.rect())) {
            if (Scale == std::floor(Scale)) {
                // Clipped to one rectangle at a time, the copy stays a plain
                // blit: under the paint's own clip of many rectangles the raster
                // engine would take its general path, several times slower and
                // spread over worker threads.
                FPainter->setClipRect(Area);
                FPainter->drawImage(Area.topLeft(), Bitmap, Area);
            } else {
                PaintScaled(Bitmap, Area, Scale);
            }
        }
        FPainter->setClipping(false);
        Uncovered -= Bitmap.rect();
    }
    for (const QRect& Area : Uncovered)
        FPainter->fillRect(Area, palette().window());
}

// At a fractional display scale a picture pixel does not fill a whole block
// of screen pixels, and the toolkit's scaled copy picks its source pixels
// differently depending on the area being painted. Here each screen pixel
// takes the picture pixel under its centre by one rule, so a partial paint
// shows exactly what a full one would, and every screen pixel that a changed
// picture pixel reaches is painted.
void TImage::PaintScaled(const QImage& Bitmap, const QRect& Area, qreal Scale)
{
    const int Left = static_cast<int>(std::floor(Area.left() * Scale));
    const int Top = static_cast<int>(std::floor(Area.top() * Scale));
    const int Right = static_cast<int>(std::ceil((Area.right() + 1) * Scale));
    const int Bottom = static_cast<int>(std::ceil((Area.bottom() + 1) * Scale));
    QImage Screen(Right - Left, Bottom - Top, QImage::Format_RGB32);
    if (Screen.isNull())
        return;
    std::vector<int> SourceX(static_cast<std::size_t>(Screen.width()));
    for (int X = Left; X < Right; ++X)
        SourceX[static_cast<std::size_t>(X - Left)] =
            std::min(static_cast<int>((X + 0.5) / Scale), Bitmap.width() - 1);
    for (int Y = Top; Y < Bottom; ++Y) {
        const int SourceY = std::min(static_cast<int>((Y + 0.5) / Scale), Bitmap.height() - 1);
        const auto* From = reinterpret_cast<const QRgb*>(Bitmap.constScanLine(SourceY));
        auto* To = reinterpret_cast<QRgb*>(Screen.scanLine(Y - Top));
        for (int X = 0; X < Screen.width(); ++X)
            To[X] = From[SourceX[static_cast<std::size_t>(X)]];
    }
    // Drawn one to one onto screen pixels, the painter's own scaling undone.
    FPainter->save();
    FPainter->setClipping(false);
    FPainter->setWorldTransform(QTransform::fromScale(1.0 / Scale, 1.0 / Scale));
    FPainter->drawImage(QPoint(Left, Top), Screen);
    FPainter->restore();
}
