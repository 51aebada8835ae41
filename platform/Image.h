#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "Canvas.h"

// The image control: a widget that owns a picture and shows it unscaled at its
// top-left corner.
//
// The picture's bitmap comes into being at the first use of Canvas(), sized to
// the control at that moment, and keeps that size. Drawing marks the control
// for painting; Repaint() paints at once what drawing changed.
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
    std::unique_ptr<TCanvas> FCanvas;
    QPainter* FPainter = nullptr;
    QRegion FPaintRegion;
    bool FUpdatePending = false;
};
