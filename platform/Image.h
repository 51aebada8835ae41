#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Canvas.h"

// The image control: a widget that owns a picture and shows it unscaled at its
// top-left corner.
//
// The picture's bitmap comes into being at the first use of Canvas(), sized to
// the control at that moment, and keeps that size. Drawing marks the control
// for painting at the next event processing; Repaint() paints at once what
// drawing changed. Either paints only the area that drawing changed.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* Owner = nullptr);
    ~TImage() override;

    TCanvas& Canvas();
    bool HasPicture() const { return FCanvas != nullptr; }

    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetWidth(int Value) { resize(Value, height()); }
    void SetHeight(int Value) { resize(width(), Value); }

    // Paints the control now, before returning.
    void Repaint();
    // Called after every Repaint(), for those who record the frames.
    std::function<void()> OnRepaint;

protected:
    // Shows the picture; the levels above add their own work after it.
    virtual void Paint();
    void paintEvent(QPaintEvent* Event) override;

private:
    friend class TDeferredPaintHold;
    // Asks the event processing to paint what drawing changed.
    void RequestDeferredPaint();
    // The area to paint so that the screen shows every changed picture pixel
    // whole, at the window's display scale.
    QRegion ScreenArea(const QRegion& Changed) const;
    void PaintScaled(const QImage& Bitmap, const QRect& Area, qreal Scale);

    std::unique_ptr<TCanvas> FCanvas;
    QPainter* FPainter = nullptr;
    QRegion FPaintRegion;
    bool FUpdatePending = false;
    bool FPaintHeld = false;
    // Holds alive, and the images whose deferred paint came during one.
    static inline int FHoldDepth = 0;
    static inline std::vector<QPointer<TImage>> FHeldImages;
};

// While one lives, the event processing paints no drawing: only Repaint and
// the paints the window system asks for change the screen. What drawing
// changed meanwhile is shown by the next Repaint, or asked for again when the
// last hold ends. The frame wait holds paints, so that during an animation the
// screen changes at the animation's own repaints and nowhere in between.
class TDeferredPaintHold {
public:
    TDeferredPaintHold();
    ~TDeferredPaintHold();
    TDeferredPaintHold(const TDeferredPaintHold&) = delete;
    TDeferredPaintHold& operator=(const TDeferredPaintHold&) = delete;
};
