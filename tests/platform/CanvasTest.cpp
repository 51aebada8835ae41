#include <cstdlib>
#include <random>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "Canvas.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QRgb PixelAt(const TCanvas& Canvas, int X, int Y) { return Canvas.Bitmap().pixel(X, Y); }

// The pixels a line from A to B covers, last one left out, by its definition:
// step k along the major axis, round k·d/n to the nearest with halves away
// from the start. No clipping: only for lines of modest length.
std::vector<QPoint> ReferenceLine(QPoint A, QPoint B)
{
    const qint64 Dx = qint64(B.x()) - A.x(), Dy = qint64(B.y()) - A.y();
    const bool XMajor = std::llabs(Dx) >= std::llabs(Dy);
    const qint64 N = XMajor ? std::llabs(Dx) : std::llabs(Dy);
    const qint64 D = XMajor ? std::llabs(Dy) : std::llabs(Dx);
    const int SX = Dx > 0 ? 1 : -1, SY = Dy > 0 ? 1 : -1;
    std::vector<QPoint> Pixels;
    for (qint64 K = 0; K < N; ++K) {
        const qint64 Minor = (2 * K * D + N) / (2 * N);
        Pixels.emplace_back(XMajor ? QPoint(A.x() + SX * K, A.y() + SY * Minor)
                                   : QPoint(A.x() + SX * Minor, A.y() + SY * K));
    }
    return Pixels;
}

// The picture as a list of the non-white pixels.
std::vector<QPoint> MarkedPixels(const TCanvas& Canvas)
{
    std::vector<QPoint> Marked;
    for (int Y = 0; Y < Canvas.Bitmap().height(); ++Y)
        for (int X = 0; X < Canvas.Bitmap().width(); ++X)
            if (PixelAt(Canvas, X, Y) != kWhite)
                Marked.emplace_back(X, Y);
    return Marked;
}

std::vector<QPoint> Inside(const std::vector<QPoint>& Pixels, QSize Size)
{
    std::vector<QPoint> Kept;
    for (QPoint P : Pixels)
        if (QRect(QPoint(0, 0), Size).contains(P))
            Kept.push_back(P);
    std::sort(Kept.begin(), Kept.end(), [](QPoint L, QPoint R) { return std::pair(L.y(), L.x()) < std::pair(R.y(), R.x()); });
    Kept.erase(std::unique(Kept.begin(), Kept.end()), Kept.end());
    return Kept;
}

TEST(Canvas, StartsWhiteWithBlackCopyPenSolidWhiteBrushAndMinchoFont)
{
    TCanvas Canvas(QSize(4, 3));
    EXPECT_EQ(Canvas.Bitmap().size(), QSize(4, 3));
    EXPECT_EQ(MarkedPixels(Canvas).size(), 0u);
    EXPECT_EQ(Canvas.Pen().Color, clBlack);
    EXPECT_EQ(Canvas.Pen().Mode, pmCopy);
    EXPECT_EQ(Canvas.Brush().Color(), clWhite);
    EXPECT_EQ(Canvas.Brush().Style(), bsSolid);
    EXPECT_EQ(Canvas.PenPos(), QPoint(0, 0));
    EXPECT_TRUE(QFontInfo(Canvas.Font()).family().contains("Mincho")) << QFontInfo(Canvas.Font()).family().toStdString();
    const QFontMetrics Metrics(Canvas.Font());
    for (QChar Letter : QStringLiteral("ｘｙｚ"))
        EXPECT_TRUE(Metrics.inFont(Letter)) << int(Letter.unicode());
}

TEST(Canvas, ColoursKeepTheirByteOrderUntilThePixel)
{
    EXPECT_EQ(ColorToRgb(clRed), 0xFFFF0000u);
    EXPECT_EQ(ColorToRgb(clBlue), 0xFF0000FFu);
    EXPECT_EQ(ColorToRgb(0x00336699), 0xFF996633u);
}

TEST(Canvas, LinesLeaveOutTheirLastPixelInEveryDirection)
{
    const QPoint Centre(10, 10);
    const QPoint Ends[] = {{17, 10}, {3, 10}, {10, 16}, {10, 4}, {15, 15}, {5, 5}, {18, 13}, {2, 7}, {12, 18}, {9, 1}};
    for (QPoint End : Ends) {
        TCanvas Canvas(QSize(21, 21));
        Canvas.MoveTo(Centre.x(), Centre.y());
        Canvas.LineTo(End.x(), End.y());
        EXPECT_EQ(Canvas.PenPos(), End);
        EXPECT_EQ(PixelAt(Canvas, End.x(), End.y()), kWhite) << "end " << End.x() << "," << End.y();
        EXPECT_EQ(MarkedPixels(Canvas), Inside(ReferenceLine(Centre, End), QSize(21, 21)))
            << "end " << End.x() << "," << End.y();
    }
}

TEST(Canvas, ZeroLengthLineDrawsNothing)
{
    TCanvas Canvas(QSize(5, 5));
    Canvas.MoveTo(2, 2);
    Canvas.LineTo(2, 2);
    EXPECT_TRUE(MarkedPixels(Canvas).empty());
}

TEST(Canvas, PenModesCombinePenAndPixelBitByBit)
{
    struct Case {
        TPenMode Mode;
        TColor Pen;
        QRgb Before;
        QRgb After;
    };
    const Case Cases[] = {
        {pmCopy, clRed, 0xFF00FF00, 0xFFFF0000},
        {pmNotXor, clRed, kWhite, 0xFFFF0000},         // on white the pen colour shows
        {pmNotXor, clBlue, 0xFFFF0000, 0xFF00FF00},    // blue over red: the inverse of magenta
        {pmXor, clBlue, 0xFF0000FF, 0xFF000000},
        {pmNot, clRed, 0xFF123456, 0xFFEDCBA9},
        {pmMask, clGray, 0xFFFFFF00, 0xFF808000},
        {pmMerge, clRed, 0xFF0000FF, 0xFFFF00FF},
        {pmNop, clRed, 0xFF123456, 0xFF123456},
        {pmBlack, clRed, kWhite, 0xFF000000},
        {pmWhite, clRed, 0xFF000000, kWhite},
    };
    for (const Case& C : Cases) {
        TCanvas Canvas(QSize(3, 1));
        const_cast<QImage&>(Canvas.Bitmap()).setPixel(0, 0, C.Before);
        Canvas.Pen() = {C.Pen, C.Mode};
        Canvas.MoveTo(0, 0);
        Canvas.LineTo(1, 0);
        EXPECT_EQ(PixelAt(Canvas, 0, 0), C.After) << "mode " << int(C.Mode);
    }
}

TEST(Canvas, NotXorLineDrawnTwiceRestoresEveryPixelBeneath)
{
    TCanvas Canvas(QSize(40, 30));
    auto& Bitmap = const_cast<QImage&>(Canvas.Bitmap());
    std::mt19937 Random(7);
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 40; ++X)
            Bitmap.setPixel(X, Y, 0xFF000000u | (Random() & 0xFFFFFFu));
    const QImage Before = Bitmap.copy();
    const QPoint Lines[][2] = {{{0, 0}, {39, 29}}, {{35, 2}, {3, 27}}, {{-50, 10}, {90, 12}}, {{20, -5}, {21, 40}}};
    Canvas.Pen() = {clRed, pmNotXor};
    for (int Pass = 0; Pass < 2; ++Pass)
        for (const auto& L : Lines) {
            Canvas.MoveTo(L[0].x(), L[0].y());
            Canvas.LineTo(L[1].x(), L[1].y());
        }
    EXPECT_EQ(Canvas.Bitmap(), Before);
}

TEST(Canvas, FarLineDrawsExactlyItsVisiblePart)
{
    // Ends far outside a small bitmap: the clipped line must cover the same
    // pixels as stepping the whole line would.
    const QSize Size(50, 40);
    const QPoint Lines[][2] = {
        {{-70000, -30001}, {90001, 60000}}, {{25, 20}, {-100003, 99999}},  {{40000, 39}, {-40000, 1}},
        {{-3, -77777}, {45, 88888}},        {{123456, -654321}, {-5, 45}}, {{49, 0}, {-99999, 0}},
    };
    for (const auto& L : Lines) {
        TCanvas Canvas(Size);
        Canvas.MoveTo(L[0].x(), L[0].y());
        Canvas.LineTo(L[1].x(), L[1].y());
        EXPECT_EQ(MarkedPixels(Canvas), Inside(ReferenceLine(L[0], L[1]), Size))
            << L[0].x() << "," << L[0].y() << " -> " << L[1].x() << "," << L[1].y();
    }
}

TEST(Canvas, LinesToTheEndsOfTheCoordinateRange)
{
    constexpr int kMax = 2147483647;
    struct Case {
        QPoint From, To;
        std::vector<QPoint> Expected; // inside a 6 x 6 bitmap
    };
    const Case Cases[] = {
        {{0, 0}, {kMax, kMax}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {{kMax, kMax}, {0, 0}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {{-kMax, 2}, {kMax, 2}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{3, kMax}, {3, -kMax}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {{-kMax, -kMax}, {kMax, -kMax}, {}},
        {{kMax, -kMax}, {-kMax, kMax}, {{0, 0}}}, // x + y = 0 all along: only the corner pixel
    };
    for (const Case& C : Cases) {
        TCanvas Canvas(QSize(6, 6));
        Canvas.MoveTo(C.From.x(), C.From.y());
        Canvas.LineTo(C.To.x(), C.To.y());
        std::vector<QPoint> Marked = MarkedPixels(Canvas);
        EXPECT_EQ(Marked, Inside(C.Expected, QSize(6, 6))) << C.From.x() << "," << C.From.y();
    }
}

TEST(Canvas, FillRectLeavesOutRightAndBottomEdges)
{
    TCanvas Canvas(QSize(6, 6));
    Canvas.Brush().SetColor(clRed);
    Canvas.FillRect({1, 2, 4, 5});
    std::vector<QPoint> Expected;
    for (int Y = 2; Y < 5; ++Y)
        for (int X = 1; X < 4; ++X)
            Expected.emplace_back(X, Y);
    EXPECT_EQ(MarkedPixels(Canvas), Expected);
    // Partly outside: clipped, no fault.
    Canvas.FillRect({-100, -100, 1, 1});
    EXPECT_EQ(PixelAt(Canvas, 0, 0), 0xFFFF0000u);
}

TEST(Canvas, BrushColourAndStyleFollowEachOther)
{
    TBrush Brush;
    Brush.SetColor(clRed);
    Brush.SetStyle(bsClear);
    EXPECT_EQ(Brush.Color(), clWhite); // clearing whitens
    Brush.SetColor(clBlue);
    EXPECT_EQ(Brush.Style(), bsSolid); // colouring a clear brush makes it solid
}

TEST(Canvas, TextOutPutsTheCellAtThePointAndMovesThePenToItsEnd)
{
    TCanvas Canvas(QSize(60, 30));
    Canvas.Brush().SetColor(clRed);
    Canvas.TextOut(10, 5, QStringLiteral("ｘ"));
    const QFontMetrics Metrics(Canvas.Font());
    const int Width = Metrics.horizontalAdvance(QStringLiteral("ｘ"));
    EXPECT_EQ(Canvas.PenPos(), QPoint(10 + Width, 5));
    // The cell is filled with the solid brush from its top-left corner on.
    EXPECT_EQ(PixelAt(Canvas, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(Canvas, 9, 5), kWhite);
    EXPECT_EQ(PixelAt(Canvas, 10, 4), kWhite);
    EXPECT_EQ(PixelAt(Canvas, 10 + Width, 5), kWhite);

    // With a clear brush only the letter's own pixels change.
    TCanvas Clear(QSize(60, 30));
    Clear.Brush().SetStyle(bsClear);
    Clear.TextOut(10, 5, QStringLiteral("ｘ"));
    const std::vector<QPoint> Marked = MarkedPixels(Clear);
    EXPECT_FALSE(Marked.empty());
    for (QPoint P : Marked) {
        EXPECT_TRUE(QRect(10, 5, Width, Metrics.height()).contains(P));
        EXPECT_EQ(PixelAt(Clear, P.x(), P.y()), 0xFF000000u); // unsmoothed: black or untouched
    }
}

TEST(Canvas, TextFarOutsideTheBitmapDrawsNothingAndKeepsThePenInRange)
{
    TCanvas Canvas(QSize(20, 20));
    Canvas.TextOut(2147483647, 2147483647, QStringLiteral("ｘ"));
    EXPECT_EQ(Canvas.PenPos(), QPoint(2147483647, 2147483647));
    Canvas.TextOut(-2147483647, 5, QStringLiteral("ｘ"));
    EXPECT_EQ(Canvas.PenPos().y(), 5);
    EXPECT_TRUE(MarkedPixels(Canvas).empty());
}

TEST(Canvas, ChangedAreaCoversWhatWasDrawnWhateverTheDirection)
{
    TCanvas Canvas(QSize(30, 30));
    int Notices = 0;
    Canvas.OnChange = [&] { ++Notices; };
    Canvas.MoveTo(25, 20);
    Canvas.LineTo(5, 2);
    Canvas.MoveTo(2, 28);
    Canvas.LineTo(2, 20);
    EXPECT_EQ(Notices, 1); // once per batch
    const QRegion Changed = Canvas.TakeChanged();
    for (QPoint P : MarkedPixels(Canvas))
        EXPECT_TRUE(Changed.contains(P)) << P.x() << "," << P.y();
    EXPECT_TRUE(Canvas.TakeChanged().isEmpty());
}

TEST(Canvas, UnallocatableBitmapLeavesAnEmptyCanvasThatDrawsNothing)
{
    TCanvas Canvas(QSize(0, 10));
    EXPECT_TRUE(Canvas.Bitmap().isNull());
    Canvas.LineTo(5, 5);
    Canvas.FillRect(Canvas.ClipRect());
    Canvas.TextOut(0, 0, QStringLiteral("ｘ"));
    EXPECT_TRUE(Canvas.TakeChanged().isEmpty());
}

} // namespace
