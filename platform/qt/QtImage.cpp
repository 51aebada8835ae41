// The Qt backend of the image control: a widget that shows the picture's
// bitmap, wrapped as a QImage without a copy.

#include <algorithm>
#include <cmath>
#include <vector>

#include <QMouseEvent>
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
        // Nothing changed is nothing to paint.
        if (Areas.empty())
            return;
        if (!FImage.HasPicture())
            Widget()->repaint();
        else
            Widget()->repaint(ScreenArea(Areas));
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
            const double FormScale = PlacementOf(View).Scale;
            const QImage* Over = Overlay(Bitmap.size());
            const QRect Shown = ShownRect(Bitmap.size(), FormScale);
            for (const QRect& Area : View->PaintRegion.intersected(Shown)) {
                if (FormScale == 1.0 && Scale == std::floor(Scale)) {
                    // Clipped to one rectangle at a time, the copy stays a plain
                    // blit: under the paint's own clip of many rectangles the
                    // raster engine would take its general path, several times
                    // slower and spread over worker threads.
                    Painter->setClipRect(Area);
                    Painter->drawImage(Area.topLeft(), Bitmap, Area);
                    if (Over)
                        PaintOverlay(*Painter, *Over, Area);
                } else {
                    PaintScaled(*Painter, Bitmap, Over, Area, Scale, FormScale);
                }
            }
            Painter->setClipping(false);
            Uncovered -= Shown;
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
                          static_cast<qsizetype>(Over->StridePixels() * sizeof(TPixel)),
                          QImage::Format_ARGB32_Premultiplied);
        return &FOverlay;
    }

private:
    // Alpha is 0 or 255, and a transparent pixel is all zeros: the overlay is
    // premultiplied as it stands, which keeps the toolkit on its fast path,
    // and its pixels replace the picture's or leave them. Only the parts of
    // Area where the overlay may be opaque are blended; most areas a frame
    // paints hold no mark and are not blended at all.
    void PaintOverlay(QPainter& Painter, const QImage& Over, const QRect& Area) const
    {
        const auto& Opaque = FImage.OverlayOpaqueAreas();
        if (!Opaque) {
            if (AnyOpaque(Over, Area))
                Painter.drawImage(Area.topLeft(), Over, Area);
            return;
        }
        for (const TRect& Mark : *Opaque) {
            const QRect Part = QRect(Mark.Left, Mark.Top, Mark.Width(), Mark.Height()).intersected(Area);
            if (!Part.isEmpty())
                Painter.drawImage(Part.topLeft(), Over, Part);
        }
    }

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

    // Magnified by a factor that is not whole, a picture pixel does not fill
    // a whole block of screen pixels, and the toolkit's scaled copy picks its
    // source pixels differently depending on the area being painted. Here
    // each screen pixel takes the picture pixel under its centre by one rule
    // (nearest neighbour: sharp squares), so a partial paint shows exactly
    // what a full one would, and every screen pixel that a changed picture
    // pixel reaches is painted. Reduced (less than one screen pixel to a
    // picture pixel), each screen pixel takes the average of the picture
    // pixels it covers, by area, so that no line of the picture is lost.
    // Area is in widget pixels; Scale is the display's, FormScale the form's.
    static void PaintScaled(QPainter& Painter, const QImage& Bitmap, const QImage* Over, const QRect& Area,
                            qreal Scale, double FormScale)
    {
        const int Left = static_cast<int>(std::floor(Area.left() * Scale));
        const int Top = static_cast<int>(std::floor(Area.top() * Scale));
        const int Right = static_cast<int>(std::ceil((Area.right() + 1) * Scale));
        const int Bottom = static_cast<int>(std::ceil((Area.bottom() + 1) * Scale));
        QImage Screen(Right - Left, Bottom - Top, QImage::Format_RGB32);
        if (Screen.isNull())
            return;
        const double Factor = Scale * FormScale;
        if (Factor < 1.0) {
            PaintReduced(Screen, Bitmap, Over, QPoint(Left, Top), Factor);
        } else {
            std::vector<int> SourceX(static_cast<std::size_t>(Screen.width()));
            for (int X = Left; X < Right; ++X)
                SourceX[static_cast<std::size_t>(X - Left)] =
                    std::min(static_cast<int>((X + 0.5) / Factor), Bitmap.width() - 1);
            for (int Y = Top; Y < Bottom; ++Y) {
                const int SourceY = std::min(static_cast<int>((Y + 0.5) / Factor), Bitmap.height() - 1);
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
        }
        // Drawn one to one onto screen pixels, the painter's own scaling undone.
        Painter.save();
        Painter.setClipping(false);
        Painter.setWorldTransform(QTransform::fromScale(1.0 / Scale, 1.0 / Scale));
        Painter.drawImage(QPoint(Left, Top), Screen);
        Painter.restore();
    }

    // The picture pixels one screen pixel covers along one axis, each with
    // the share of the screen pixel it takes.
    struct TCover {
        int First = 0;
        std::vector<double> Shares;
    };
    static TCover CoverOf(int Screen, double Factor, int Size)
    {
        const double From = Screen / Factor;
        const double To = std::min((Screen + 1) / Factor, static_cast<double>(Size));
        TCover Cover;
        Cover.First = std::min(static_cast<int>(From), Size - 1);
        const double Span = To - From;
        for (int P = Cover.First; P < To; ++P)
            Cover.Shares.push_back(Span > 0 ? (std::min(To, P + 1.0) - std::max(From, static_cast<double>(P))) / Span
                                            : 1.0);
        if (Cover.Shares.empty())
            Cover.Shares.push_back(1.0);
        return Cover;
    }

    static void PaintReduced(QImage& Screen, const QImage& Bitmap, const QImage* Over, QPoint TopLeft,
                             double Factor)
    {
        std::vector<TCover> Columns;
        for (int X = 0; X < Screen.width(); ++X)
            Columns.push_back(CoverOf(TopLeft.x() + X, Factor, Bitmap.width()));
        const auto PixelAt = [&](int X, int Y) {
            if (Over)
                if (const QRgb P = reinterpret_cast<const QRgb*>(Over->constScanLine(Y))[X]; qAlpha(P) != 0)
                    return P;
            return reinterpret_cast<const QRgb*>(Bitmap.constScanLine(Y))[X];
        };
        for (int Y = 0; Y < Screen.height(); ++Y) {
            const TCover Rows = CoverOf(TopLeft.y() + Y, Factor, Bitmap.height());
            auto* To = reinterpret_cast<QRgb*>(Screen.scanLine(Y));
            for (int X = 0; X < Screen.width(); ++X) {
                const TCover& Cols = Columns[static_cast<std::size_t>(X)];
                double Red = 0, Green = 0, Blue = 0;
                for (std::size_t R = 0; R < Rows.Shares.size(); ++R) {
                    const int SourceY = std::min(Rows.First + static_cast<int>(R), Bitmap.height() - 1);
                    for (std::size_t C = 0; C < Cols.Shares.size(); ++C) {
                        const int SourceX = std::min(Cols.First + static_cast<int>(C), Bitmap.width() - 1);
                        const QRgb P = PixelAt(SourceX, SourceY);
                        const double Share = Rows.Shares[R] * Cols.Shares[C];
                        Red += qRed(P) * Share;
                        Green += qGreen(P) * Share;
                        Blue += qBlue(P) * Share;
                    }
                }
                To[X] = qRgb(static_cast<int>(std::lround(Red)), static_cast<int>(std::lround(Green)),
                             static_cast<int>(std::lround(Blue)));
            }
        }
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

std::unique_ptr<TImageBackend> TQtBackend::MakeImage(TImage& Image)
{
    return std::make_unique<TQtImageBackend>(Image);
}
