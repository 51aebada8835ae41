#include "Canvas.h"

#include <algorithm>
#include <limits>

#include <QFontMetrics>
#include <QPainter>

namespace {

// Beyond this many separate areas the changed area becomes their bounding box.
constexpr std::size_t kMaxChangedAreas = 16;

// Floor division for a positive divisor.
__int128 FloorDiv(__int128 Num, __int128 Den)
{
    __int128 Q = Num / Den;
    return (Num % Den != 0 && Num < 0) ? Q - 1 : Q;
}

__int128 CeilDiv(__int128 Num, __int128 Den) { return -FloorDiv(-Num, Den); }

} // namespace

QFont MinchoFont()
{
    QFont Font;
    Font.setFamilies({QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝"),
                      QStringLiteral("Noto Serif CJK JP")});
    return Font;
}

QFont DefaultCanvasFont()
{
    QFont Font = MinchoFont();
    Font.setPixelSize(12);
    Font.setStyleStrategy(QFont::NoAntialias);
    // Qt turns hinting off for every font once it scales for a high-density
    // screen; the labels' pixels must not depend on the screen.
    Font.setHintingPreference(QFont::PreferFullHinting);
    return Font;
}

TCanvas::TCanvas(QSize Size) : FFont(DefaultCanvasFont())
{
    if (Size.width() > 0 && Size.height() > 0) {
        FBitmap = QImage(Size, QImage::Format_RGB32);
        if (!FBitmap.isNull())
            FBitmap.fill(ColorToRgb(clWhite));
    }
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = QPoint(X, Y);
    if (OnPenMove)
        OnPenMove(false, FPenPos);
}

void TCanvas::LineTo(int X, int Y)
{
    const QPoint From = FPenPos;
    FPenPos = QPoint(X, Y);
    if (OnPenMove)
        OnPenMove(true, FPenPos);
    Line(From.x(), From.y(), X, Y);
}

// Steps the line along its major axis: pixel k (0 <= k < n, n the length along
// the major axis) sits at major + k and at minor + floor((2k·d + n) / 2n), d
// being the length along the minor axis. Because each pixel follows from k
// alone, the part inside the bitmap is found first and only it is stepped, and
// the pixels are those of the whole line. 64-bit lengths and 128-bit products
// keep ends anywhere in the 32-bit range from overflowing.
void TCanvas::Line(qint64 X0, qint64 Y0, qint64 X1, qint64 Y1)
{
    if (FBitmap.isNull())
        return;
    const qint64 Dx = X1 - X0;
    const qint64 Dy = Y1 - Y0;
    const bool XMajor = std::abs(Dx) >= std::abs(Dy);
    const qint64 N = XMajor ? std::abs(Dx) : std::abs(Dy);
    if (N == 0)
        return;
    const qint64 D = XMajor ? std::abs(Dy) : std::abs(Dx);
    const qint64 Major0 = XMajor ? X0 : Y0;
    const qint64 Minor0 = XMajor ? Y0 : X0;
    const int MajorStep = ((XMajor ? Dx : Dy) > 0) ? 1 : -1;
    const int MinorStep = ((XMajor ? Dy : Dx) >= 0) ? 1 : -1;
    const qint64 MajorSize = XMajor ? FBitmap.width() : FBitmap.height();
    const qint64 MinorSize = XMajor ? FBitmap.height() : FBitmap.width();

    // Steps whose major coordinate lies inside the bitmap.
    qint64 KLo = MajorStep > 0 ? -Major0 : Major0 - (MajorSize - 1);
    qint64 KHi = MajorStep > 0 ? (MajorSize - 1) - Major0 : Major0;
    KLo = std::max<qint64>(KLo, 0);
    KHi = std::min<qint64>(KHi, N - 1);

    // Steps whose minor offset lies inside the bitmap: offsets OLo..OHi.
    const qint64 OLo = MinorStep > 0 ? -Minor0 : Minor0 - (MinorSize - 1);
    const qint64 OHi = MinorStep > 0 ? (MinorSize - 1) - Minor0 : Minor0;
    if (D == 0) {
        if (OLo > 0 || OHi < 0)
            return;
    } else {
        const __int128 TwoN = 2 * static_cast<__int128>(N);
        const __int128 TwoD = 2 * static_cast<__int128>(D);
        // offset(k) >= OLo  <=>  k >= (2n·OLo - n) / 2d
        const __int128 First = CeilDiv(TwoN * OLo - N, TwoD);
        // offset(k) <= OHi  <=>  k < (2n·(OHi + 1) - n) / 2d
        const __int128 Last = CeilDiv(TwoN * (static_cast<__int128>(OHi) + 1) - N, TwoD) - 1;
        KLo = static_cast<qint64>(std::max<__int128>(KLo, First));
        KHi = static_cast<qint64>(std::min<__int128>(KHi, Last));
    }
    if (KLo > KHi)
        return;

    // The range KLo..KHi is now inside the bitmap: step it.
    const __int128 TwoNWide = 2 * static_cast<__int128>(N);
    const auto OffsetAt = [&](qint64 K) {
        return static_cast<qint64>((2 * static_cast<__int128>(K) * D + N) / TwoNWide);
    };
    const auto PixelAt = [&](qint64 K) {
        const int Major = static_cast<int>(Major0 + MajorStep * K);
        const int Minor = static_cast<int>(Minor0 + MinorStep * OffsetAt(K));
        return XMajor ? QPoint(Major, Minor) : QPoint(Minor, Major);
    };
    const QPoint FirstPixel = PixelAt(KLo);
    const QPoint LastPixel = PixelAt(KHi);

    const qint64 TwoN = 2 * N;
    const qint64 TwoD = 2 * D;
    qint64 Rem = static_cast<qint64>((2 * static_cast<__int128>(KLo) * D + N) % TwoNWide);
    const qsizetype Stride = FBitmap.bytesPerLine() / 4;
    const qsizetype MajorDelta = XMajor ? MajorStep : MajorStep * Stride;
    const qsizetype MinorDelta = XMajor ? MinorStep * Stride : MinorStep;
    auto* Pixel = reinterpret_cast<std::uint32_t*>(FBitmap.bits()) + FirstPixel.y() * Stride + FirstPixel.x();

    // Any pen mode is a per-bit table of (pen bit, pixel bit); with the pen
    // fixed for the line it reduces to: result = IfZero ^ ((IfZero ^ IfOne) & pixel).
    const std::uint32_t Pen = ColorToRgb(FPen.Color) & 0xFFFFFFu;
    const std::uint32_t IfZero = CombinePixel(FPen.Mode, Pen, 0u);
    const std::uint32_t IfOne = CombinePixel(FPen.Mode, Pen, 0xFFFFFFu);
    const std::uint32_t Flip = (IfZero ^ IfOne) & 0xFFFFFFu;
    const std::uint32_t Base = (IfZero & 0xFFFFFFu) | 0xFF000000u;
    for (qint64 K = KLo;; ++K) {
        *Pixel = Base ^ (Flip & *Pixel);
        if (K == KHi)
            break;
        Pixel += MajorDelta;
        Rem += TwoD;
        if (Rem >= TwoN) {
            Rem -= TwoN;
            Pixel += MinorDelta;
        }
    }
    MarkChanged(QRect(QPoint(std::min(FirstPixel.x(), LastPixel.x()), std::min(FirstPixel.y(), LastPixel.y())),
                      QPoint(std::max(FirstPixel.x(), LastPixel.x()), std::max(FirstPixel.y(), LastPixel.y()))));
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    const QFontMetrics Metrics(FFont);
    const int Width = Metrics.horizontalAdvance(Text);
    // The cell in 64 bits: near the ends of the coordinate range it may reach past them.
    const qint64 Right = qint64(X) + Width;
    const bool Visible = Right > 0 && X < FBitmap.width() && qint64(Y) + Metrics.height() > 0 && Y < FBitmap.height();
    if (!FBitmap.isNull() && !Text.isEmpty() && Visible) {
        const QRect Cell(X, Y, Width, Metrics.height());
        QPainter Painter(&FBitmap);
        Painter.setFont(FFont);
        if (FBrush.Style() == bsSolid)
            Painter.fillRect(Cell, QColor(ColorToRgb(FBrush.Color())));
        Painter.setPen(QColor(ColorToRgb(clBlack)));
        Painter.drawText(QPoint(X, Y + Metrics.ascent()), Text);
        MarkChanged(Cell.intersected(FBitmap.rect()));
    }
    FPenPos = QPoint(static_cast<int>(std::min<qint64>(Right, std::numeric_limits<int>::max())), Y);
}

void TCanvas::FillRect(const TRect& Rect)
{
    const QRect Area = QRect(QPoint(Rect.Left, Rect.Top), QPoint(Rect.Right - 1, Rect.Bottom - 1))
                           .intersected(FBitmap.rect());
    if (Area.isEmpty() || FBrush.Style() != bsSolid)
        return;
    const QRgb Color = ColorToRgb(FBrush.Color());
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        auto* Row = reinterpret_cast<QRgb*>(FBitmap.scanLine(Y));
        std::fill(Row + Area.left(), Row + Area.right() + 1, Color);
    }
    MarkChanged(Area);
}

void TCanvas::MarkChanged(const QRect& Area)
{
    if (Area.isEmpty())
        return;
    const bool WasClean = FChanged.empty();
    if (FChanged.size() == kMaxChangedAreas) {
        QRect Box = Area;
        for (const QRect& R : FChanged)
            Box |= R;
        FChanged.assign(1, Box);
    } else {
        FChanged.push_back(Area);
    }
    if (WasClean && OnChange)
        OnChange();
}

QRegion TCanvas::TakeChanged()
{
    QRegion Region;
    for (const QRect& Area : FChanged)
        Region += Area;
    FChanged.clear();
    return Region;
}
