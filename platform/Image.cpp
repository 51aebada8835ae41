#include "Image.h"

#include <utility>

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
            update(FCanvas->TakeChanged());
        },
        Qt::QueuedConnection);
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
        repaint(Changed.isEmpty() ? QRegion(0, 0, 1, 1) : Changed);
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
        // Clipped to one rectangle at a time, the copy stays a plain blit: under
        // the paint's own clip of many rectangles the raster engine would take
        // its general path, several times slower and spread over worker threads.
        for (const QRect& Area : FPaintRegion.intersected(Bitmap.rect())) {
            FPainter->setClipRect(Area);
            FPainter->drawImage(Area.topLeft(), Bitmap, Area);
        }
        FPainter->setClipping(false);
        Uncovered -= Bitmap.rect();
    }
    for (const QRect& Area : Uncovered)
        FPainter->fillRect(Area, palette().window());
}
