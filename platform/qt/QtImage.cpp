// The Qt backend of the image control: a widget that shows the picture's
// bitmap, wrapped as a QImage without a copy.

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
                    Widget()->update(RegionOf(Areas));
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
            Widget()->repaint(Areas.empty() ? QRegion(0, 0, 1, 1) : RegionOf(Areas));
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
            // Clipped to one rectangle at a time, the copy stays a plain blit:
            // under the paint's own clip of many rectangles the raster engine
            // would take its general path, several times slower and spread
            // over worker threads.
            for (const QRect& Area : View->PaintRegion.intersected(Bitmap.rect())) {
                Painter->setClipRect(Area);
                Painter->drawImage(Area.topLeft(), Bitmap, Area);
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

private:
    TImage& FImage;
    QImage FPicture;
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

std::unique_ptr<TImageBackend> CreateImageBackend(TImage& Image) { return std::make_unique<TQtImageBackend>(Image); }
