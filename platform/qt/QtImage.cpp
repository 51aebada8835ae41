// The Qt backend of the image control: a widget that shows the picture's
// bitmap, wrapped as a QImage without a copy.

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPaintEvent>
#include <QPainter>

#include "QtBackend.h"
#include "QtControlBackend.h"

namespace {

class TQtImageWidget : public QWidget {
public:
    TQtImageWidget(TImage& Image, QWidget* Parent) : QWidget(Parent), FImage(Image)
    {
        // Paint() covers every pixel it is asked for, so Qt need not erase first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Set while a paint event runs, for ShowPicture.
    QPainter* Painter = nullptr;
    QRegion PaintRegion;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QPainter ActivePainter(this);
        Painter = &ActivePainter;
        PaintRegion = Event->region();
        FImage.HandlePaint();
        Painter = nullptr;
    }

private:
    TImage& FImage;
};

QRegion RegionOf(const std::vector<TRect>& Areas)
{
    QRegion Region;
    for (const TRect& Area : Areas)
        Region += QRect(Area.Left, Area.Top, Area.Width(), Area.Height());
    return Region;
}

class TQtImageBackend : public TQtControlBackend<TImageBackend> {
public:
    explicit TQtImageBackend(TImage& Image)
        : TQtControlBackend(new TQtImageWidget(Image, ParentWidget(Image))), FImage(Image)
    {
    }

    void PictureChanged() override
    {
        // One paint request per batch of drawing, sent when the loop next runs.
        if (FUpdatePending)
            return;
        FUpdatePending = true;
        QMetaObject::invokeMethod(
            Widget(),
            [this] {
                FUpdatePending = false;
                const std::vector<TRect> Areas = FImage.TakeDeferredPaint();
                if (!Areas.empty())
                    Widget()->update(ScreenArea(Areas));
            },
            Qt::QueuedConnection);
    }

    void RepaintNow(const std::vector<TRect>& Areas) override
    {
        if (!FImage.HasPicture())
            Widget()->repaint();
        else
            // With nothing changed one pixel is still painted, so that Paint
            // runs as a repaint promises.
            Widget()->repaint(Areas.empty() ? QRegion(0, 0, 1, 1) : ScreenArea(Areas));
    }

    void ShowPicture() override
    {
        auto* View = static_cast<TQtImageWidget*>(Widget());
        QPainter* Painter = View->Painter;
        if (!Painter)
            return;
        QRegion Uncovered = View->PaintRegion;
        const QImage& Bitmap = Picture();
        if (!Bitmap.isNull()) {
            const qreal Scale = View->devicePixelRatioF();
            const QImage* Over = Overlay(Bitmap.size());
            for (const QRect& Area : View->PaintRegion.intersected(Bitmap.rect())) {
                if (Scale == std::floor(Scale)) {
                    // Clipped to one rectangle at a time, the copy stays a plain
                    // blit: under the paint's own clip of many rectangles the
                    // raster engine would take its general path, several times
                    // slower and spread over worker threads.
                    Painter->setClipRect(Area);
                    Painter->drawImage(Area.topLeft(), Bitmap, Area);
                    // Alpha is 0 or 255: the overlay's pixels replace the
                    // picture's or leave them. Most areas a frame paints hold
                    // no mark, and are not blended at all.
                    if (Over && AnyOpaque(*Over, Area))
                        Painter->drawImage(Area.topLeft(), *Over, Area);
                } else {
                    PaintScaled(*Painter, Bitmap, Over, Area, Scale);
                }
            }
            Painter->setClipping(false);
            Uncovered -= Bitmap.rect();
        }
        for (const QRect& Area : Uncovered)
            Painter->fillRect(Area, View->palette().window());
    }

    const QImage& Picture()
    {
        if (FPicture.isNull() && FImage.Picture() && !FImage.Picture()->IsNull())
            FPicture = WrapBitmap(*FImage.Picture());
        return FPicture;
    }

    // The image's overlay over its own memory, when it has the picture's size.
    const QImage* Overlay(QSize PictureSize)
    {
        const TBitmap* Over = FImage.Overlay();
        if (!Over || Over->Width() != PictureSize.width() || Over->Height() != PictureSize.height())
            return nullptr;
        FOverlay = QImage(reinterpret_cast<const uchar*>(Over->Bits()), Over->Width(), Over->Height(),
                          static_cast<qsizetype>(Over->StridePixels() * sizeof(TPixel)), QImage::Format_ARGB32);
        return &FOverlay;
    }

private:
    static bool AnyOpaque(const QImage& Over, const QRect& Area)
    {
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
            const auto* Row = reinterpret_cast<const QRgb*>(Over.constScanLine(Y));
            for (int X = Area.left(); X <= Area.right(); ++X)
                if (qAlpha(Row[X]) != 0)
                    return true;
        }
        return false;
    }

    // The area to paint so that the screen shows every changed picture pixel
    // whole, at the window's display scale.
    QRegion ScreenArea(const std::vector<TRect>& Changed) const
    {
        // At a fractional display scale the toolkit rounds the area to screen
        // pixels and may leave out some that a changed picture pixel reaches:
        // one picture pixel more round every rectangle brings them in.
        const qreal Scale = Widget()->devicePixelRatioF();
        if (Scale == std::floor(Scale))
            return RegionOf(Changed);
        QRegion Area;
        for (const TRect& Rect : Changed)
            Area += QRect(Rect.Left - 1, Rect.Top - 1, Rect.Width() + 2, Rect.Height() + 2);
        return Area;
    }

    // At a fractional display scale a picture pixel does not fill a whole
    // block of screen pixels, and the toolkit's scaled copy picks its source
    // pixels differently depending on the area being painted. Here each
    // screen pixel takes the picture pixel under its centre by one rule, so a
    // partial paint shows exactly what a full one would, and every screen
    // pixel that a changed picture pixel reaches is painted.
    static void PaintScaled(QPainter& Painter, const QImage& Bitmap, const QImage* Over, const QRect& Area,
                            qreal Scale)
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
            if (!Over)
                continue;
            const auto* Above = reinterpret_cast<const QRgb*>(Over->constScanLine(SourceY));
            for (int X = 0; X < Screen.width(); ++X)
                if (const QRgb P = Above[SourceX[static_cast<std::size_t>(X)]]; qAlpha(P) != 0)
                    To[X] = P;
        }
        // Drawn one to one onto screen pixels, the painter's own scaling undone.
        Painter.save();
        Painter.setClipping(false);
        Painter.setWorldTransform(QTransform::fromScale(1.0 / Scale, 1.0 / Scale));
        Painter.drawImage(QPoint(Left, Top), Screen);
        Painter.restore();
    }

    TImage& FImage;
    QImage FPicture;
    QImage FOverlay;
    bool FUpdatePending = false;
};

} // namespace

QImage WrapBitmap(const TBitmap& Bitmap)
{
    if (Bitmap.IsNull())
        return {};
    return QImage(reinterpret_cast<const uchar*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(),
                  static_cast<qsizetype>(Bitmap.StridePixels() * sizeof(TPixel)), QImage::Format_RGB32);
}

const QImage& QtPicture(const TImage& Image)
{
    return static_cast<TQtImageBackend&>(*Image.Backend()).Picture();
}

std::unique_ptr<TImageBackend> CreateImageBackend(TImage& Image)
{
    return std::make_unique<TQtImageBackend>(Image);
}
