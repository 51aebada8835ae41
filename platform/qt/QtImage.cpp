// The Qt backend of the image control: a widget that shows the lesson's
// picture as it was at its last repaint, presented to the window system at
// most once per display frame, between two of the lesson's frames.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "Present.h"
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

    // The pointer on the picture, in the picture's pixels: the form's scale
    // magnifies the picture from the control's top-left corner. A finger on
    // a touch screen comes as the mouse.
    void mousePressEvent(QMouseEvent* Event) override
    {
        if (Event->button() == Qt::LeftButton)
            FImage.PointerEvent(TImage::TPointer::Down, PicturePixel(Event->position()));
    }
    void mouseMoveEvent(QMouseEvent* Event) override
    {
        if (Event->buttons() & Qt::LeftButton)
            FImage.PointerEvent(TImage::TPointer::Move, PicturePixel(Event->position()));
    }
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        if (Event->button() == Qt::LeftButton)
            FImage.PointerEvent(TImage::TPointer::Up, PicturePixel(Event->position()));
    }

private:
    TPoint PicturePixel(QPointF At) const
    {
        const double Scale = PlacementOf(this).Scale;
        return {static_cast<int>(std::floor(At.x() / Scale)), static_cast<int>(std::floor(At.y() / Scale))};
    }

    TImage& FImage;
};

QRegion RegionOf(const std::vector<TRect>& Areas)
{
    QRegion Region;
    for (const TRect& Area : Areas)
        Region += QRect(Area.Left, Area.Top, Area.Width(), Area.Height());
    return Region;
}

// What assistive technology is told of the picture: an image (as the page's
// canvas is), with the name and the description the core gives it.
QAccessibleInterface* ImageAccessible(const QString& ClassName, QObject* Object)
{
    Q_UNUSED(ClassName);
    if (auto* Widget = dynamic_cast<TQtImageWidget*>(Object))
        return new QAccessibleWidget(Widget, QAccessible::Graphic);
    return nullptr;
}

TQtImageWidget* NewImageWidget(TImage& Image)
{
    static const bool Installed = [] {
        QAccessible::installFactory(ImageAccessible);
        return true;
    }();
    Q_UNUSED(Installed);
    return new TQtImageWidget(Image, ParentWidget(Image));
}

class TQtImageBackend : public TQtControlBackend<TImageBackend> {
public:
    explicit TQtImageBackend(TImage& Image) : TQtControlBackend(NewImageWidget(Image)), FImage(Image)
    {
        // An interface the toolkit made for the picture before it was whole
        // gives way to the picture's own.
        if (QAccessibleInterface* Made = QAccessible::queryAccessibleInterface(Widget());
            Made && Made->role() != QAccessible::Graphic)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made));
        FPresentTimer.setSingleShot(true);
        FPresentTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FPresentTimer, &QTimer::timeout, Widget(), [this] { PresentNow(); });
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
                if (Areas.empty())
                    return;
                Commit(Areas);
                PresentNow();
            },
            Qt::QueuedConnection);
    }

    void RepaintNow(const std::vector<TRect>& Areas) override
    {
        // Nothing changed is nothing to paint.
        if (Areas.empty())
            return;
        if (!FImage.HasPicture()) {
            Widget()->repaint();
            return;
        }
        Commit(Areas);
        PresentSoon();
    }

    void ShowOverlayNow(const std::vector<TRect>& Areas) override
    {
        if (FBase.IsNull())
            return;
        std::vector<TRect> Parts;
        for (const TRect& Area : Areas)
            if (const TRect Part = Area.Intersected(FBase.Rect()); !Part.IsEmpty())
                Parts.push_back(Part);
        ComposeShown(Parts);
        FPending += ScreenArea(Parts);
        PresentNow();
    }

    void ShowPicture() override
    {
        auto* View = static_cast<TQtImageWidget*>(Widget());
        QPainter* Painter = View->Painter;
        if (!Painter)
            return;
        QRegion Uncovered = View->PaintRegion;
        const TBitmap* Shown = ShownPicture();
        if (Shown) {
            const QImage Bitmap = WrapBitmap(*Shown);
            const qreal Scale = View->devicePixelRatioF();
            const double FormScale = PlacementOf(View).Scale;
            const QRect Place = ShownRect(Bitmap.size(), FormScale);
            for (const QRect& Area : View->PaintRegion.intersected(Place)) {
                if (FormScale == 1.0 && Scale == std::floor(Scale)) {
                    // Clipped to one rectangle at a time, the copy stays a plain
                    // blit: under the paint's own clip of many rectangles the
                    // raster engine would take its general path, several times
                    // slower and spread over worker threads.
                    Painter->setClipRect(Area);
                    Painter->drawImage(Area.topLeft(), Bitmap, Area);
                } else {
                    PaintScaled(*Painter, *Shown, Area, Scale, FormScale);
                }
            }
            Painter->setClipping(false);
            Uncovered -= Place;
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
    // What the screen is to show: the picture with its overlay over it, as
    // they were at the last Repaint (or the last paint of drawing outside a
    // step). Drawing between two repaints never reaches it, so whenever the
    // window system paints, between two frames or after a step, the screen shows
    // a moment of the lesson.
    const TBitmap* ShownPicture()
    {
        if (FBase.IsNull() && FImage.HasPicture())
            Commit({});
        if (FBase.IsNull())
            return nullptr;
        return FOverlaid ? &FShown : &FBase;
    }

    // Brings the shown picture up to date within Areas, and marks them to be
    // presented. The first time, and whenever the picture's size differs, the
    // whole of it is brought up to date.
    void Commit(const std::vector<TRect>& Areas)
    {
        const TBitmap* Picture = FImage.Picture();
        if (!Picture || Picture->IsNull())
            return;
        std::vector<TRect> Parts;
        for (const TRect& Area : Areas)
            if (const TRect Part = Area.Intersected(Picture->Rect()); !Part.IsEmpty())
                Parts.push_back(Part);
        // Presented: what changed, as before the shown picture existed.
        const QRegion Present = ScreenArea(Parts);
        if (FBase.IsNull() || FBase.Size() != Picture->Size()) {
            FOverlaid = false;
            FShown = TBitmap();
            FBase = TBitmap(Picture->Width(), Picture->Height());
            if (FBase.IsNull())
                return;
            Parts.assign(1, Picture->Rect());
        }
        for (const TRect& Part : Parts)
            for (int Y = Part.Top; Y < Part.Bottom; ++Y)
                std::copy_n(Picture->ScanLine(Y) + Part.Left, Part.Width(), FBase.ScanLine(Y) + Part.Left);
        ComposeShown(Parts);
        FPending += Present;
    }

    // The shown picture within Parts: the base with the overlay over it,
    // composed as on every surface (ComposePicture). Without an overlay the
    // base is what is shown, and no second copy of it is kept up to date
    // (the copy of a frame's changes each frame would cost as much again);
    // when an overlay comes, the whole of it is composed once.
    void ComposeShown(const std::vector<TRect>& Parts)
    {
        const TBitmap* Over = FImage.Overlay();
        if (!Over || Over->Size() != FBase.Size()) {
            FOverlaid = false;
            return;
        }
        if (!FOverlaid) {
            if (FShown.Size() != FBase.Size() || FShown.IsNull())
                FShown = TBitmap(FBase.Width(), FBase.Height());
            if (FShown.IsNull())
                return;
            FOverlaid = true;
            Compose(*Over, FBase.Rect());
            return;
        }
        for (const TRect& Part : Parts)
            Compose(*Over, Part);
    }

    // Only where the overlay may be opaque is it looked at; most areas a
    // frame changes hold no mark.
    void Compose(const TBitmap& Over, const TRect& Part)
    {
        const auto& Opaque = FImage.OverlayOpaqueAreas();
        const TShownOverlay Overlay{.Pixels = Over, .Opaque = Opaque ? &*Opaque : nullptr};
        ComposePicture(FBase, std::span(&Overlay, 1), Part, FShown.Bits(),
                       static_cast<std::ptrdiff_t>(FShown.StridePixels()));
    }

    // The screen's frame length: a present more often than this would never
    // be seen.
    qint64 FrameNanoseconds() const
    {
        constexpr double kUsualHz = 60.0;
        constexpr double kFewestHz = 24.0;
        constexpr double kMostHz = 360.0;
        const QScreen* Screen = Widget()->screen();
        double Hz = Screen ? Screen->refreshRate() : kUsualHz;
        if (!(Hz >= kFewestHz && Hz <= kMostHz))
            Hz = kUsualHz;
        return static_cast<qint64>(1e9 / Hz);
    }

    // Shows what is committed and not yet on the screen at most once per
    // display frame, and never in the middle of a frame: when the event loop
    // next turns (the lesson has finished drawing the frame by then) if the
    // last present is a frame old, otherwise when the frame is over. What is
    // committed meanwhile joins the same present: the last whole picture.
    void PresentSoon()
    {
        if (FPending.isEmpty())
            return;
        const qint64 SinceNs = FPresented.isValid() ? FPresented.nsecsElapsed() : -1;
        const qint64 FrameNs = FrameNanoseconds();
        if (SinceNs >= 0 && SinceNs < FrameNs) {
            if (!FPresentTimer.isActive()) {
                constexpr qint64 kNsPerMs = 1000000;
                FPresentTimer.start(static_cast<int>((FrameNs - SinceNs + kNsPerMs - 1) / kNsPerMs));
            }
            return;
        }
        if (FFlushPosted || FPresentTimer.isActive())
            return;
        FFlushPosted = true;
        QMetaObject::invokeMethod(
            Widget(),
            [this] {
                FFlushPosted = false;
                PresentNow();
            },
            Qt::QueuedConnection);
    }

    void PresentNow()
    {
        FPresentTimer.stop();
        const QRegion Area = std::exchange(FPending, {});
        if (Area.isEmpty())
            return;
        FPresented.start();
        Widget()->repaint(Area);
    }

    // Where the picture stands in the widget: its pixels times the form's scale.
    static QRect ShownRect(QSize Picture, double FormScale)
    {
        const TFormPlacement Placement{.Scale = FormScale, .Offset = {}};
        return Placement.Place(TRect::FromSize(0, 0, Picture.width(), Picture.height()));
    }

    // The area to paint so that the screen shows every changed picture pixel
    // whole, at the window's display scale and the form's scale.
    QRegion ScreenArea(const std::vector<TRect>& Changed) const
    {
        // At a fractional scale the toolkit rounds the area to screen pixels
        // and may leave out some that a changed picture pixel reaches: one
        // widget pixel more round every rectangle brings them in.
        const qreal Scale = Widget()->devicePixelRatioF();
        const double FormScale = PlacementOf(Widget()).Scale;
        if (FormScale == 1.0 && Scale == std::floor(Scale))
            return RegionOf(Changed);
        QRegion Area;
        for (const TRect& Rect : Changed) {
            const int Left = static_cast<int>(std::floor(Rect.Left * FormScale));
            const int Top = static_cast<int>(std::floor(Rect.Top * FormScale));
            const int Right = static_cast<int>(std::ceil(Rect.Right * FormScale));
            const int Bottom = static_cast<int>(std::ceil(Rect.Bottom * FormScale));
            Area += QRect(Left - 1, Top - 1, Right - Left + 2, Bottom - Top + 2);
        }
        return Area;
    }

    // Scaled by the display's and the form's factor together, onto screen
    // pixels one to one (PresentPicture: sharp squares at a whole factor,
    // every picture pixel the same share of the screen at any other). Each
    // screen pixel depends only on where it is, so a partial paint shows
    // exactly what a full one would. Area is in widget pixels; Scale is the
    // display's, FormScale the form's.
    static void PaintScaled(QPainter& Painter, const TBitmap& Shown, const QRect& Area, qreal Scale,
                            double FormScale)
    {
        const int Left = static_cast<int>(std::floor(Area.left() * Scale));
        const int Top = static_cast<int>(std::floor(Area.top() * Scale));
        const int Right = static_cast<int>(std::ceil((Area.right() + 1) * Scale));
        const int Bottom = static_cast<int>(std::ceil((Area.bottom() + 1) * Scale));
        QImage Screen(Right - Left, Bottom - Top, QImage::Format_RGB32);
        if (Screen.isNull())
            return;
        PresentPicture(Shown, {}, Scale * FormScale, TRect{Left, Top, Right, Bottom},
                       reinterpret_cast<TPixel*>(Screen.bits()),
                       static_cast<std::ptrdiff_t>(Screen.bytesPerLine() / sizeof(TPixel)));
        // Drawn one to one onto screen pixels, the painter's own scaling undone.
        Painter.save();
        Painter.setClipping(false);
        Painter.setWorldTransform(QTransform::fromScale(1.0 / Scale, 1.0 / Scale));
        Painter.drawImage(QPoint(Left, Top), Screen);
        Painter.restore();
    }

    TImage& FImage;
    QImage FPicture;
    // The picture as it was at the last repaint, without the overlay: what
    // an overlay's change shows between two paints of the picture, and what
    // the screen shows while there is no overlay.
    TBitmap FBase;
    // FBase with the overlay over it, kept while there is one (FOverlaid).
    TBitmap FShown;
    bool FOverlaid = false;
    // Committed to the shown picture, not yet presented: in widget pixels.
    QRegion FPending;
    QElapsedTimer FPresented;
    QTimer FPresentTimer;
    bool FUpdatePending = false;
    bool FFlushPosted = false;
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

std::unique_ptr<TImageBackend> TQtBackend::MakeImage(TImage& Image)
{
    return std::make_unique<TQtImageBackend>(Image);
}
