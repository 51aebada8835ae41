/*
 * Draws on small canvases and compares the outcome with pixels worked out independently or written
 * out by hand. Several line tests take one path: MoveTo and LineTo draw, MarkedPixels reads the
 * bitmap back as a list, and ReferenceLine cut down by Inside gives the list to expect. Both lists
 * run row by row, so plain vector equality settles it. Other tests cover pens, brushes, text,
 * copying and the changed areas, which TakeChanged hands over and clears, so a check of them sees
 * what was drawn since the last call.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas.h"
#include "CorePrint.h"

namespace {

constexpr TPixel kWhite = 0xFFFFFFFF;

TPixel PixelAt(const TCanvas& Canvas, int X, int Y) { return Canvas.Bitmap().Pixel(X, Y); }

// The pixels a line from A to B covers, last one left out, by its definition:
// step k along the major axis, round k·d/n to the nearest with halves away
// from the start. No clipping: only for lines of modest length.
std::vector<TPoint> ReferenceLine(TPoint A, TPoint B)
{
    // Widened before subtracting: the products below outgrow 32 bits for far lines, such as 2·K·D
    // at over 160 billion for the steepest line of the far-line test.
    const std::int64_t Dx = std::int64_t(B.X) - A.X, Dy = std::int64_t(B.Y) - A.Y;
    const bool XMajor = std::llabs(Dx) >= std::llabs(Dy);
    const std::int64_t N = XMajor ? std::llabs(Dx) : std::llabs(Dy);
    const std::int64_t D = XMajor ? std::llabs(Dy) : std::llabs(Dx);
    // A zero difference gets the sign -1, which does no harm: its D is then 0, so Minor stays 0 at
    // each step.
    const int SX = Dx > 0 ? 1 : -1, SY = Dy > 0 ? 1 : -1;
    std::vector<TPoint> Pixels;
    for (std::int64_t K = 0; K < N; ++K) {
        // Integer form of floor(K·D/N + 1/2), on magnitudes; the sign comes in afterwards, which
        // is what sends halves away from the start both ways. From (10,10) to (18,13), N is 8 and
        // D is 3: step 4 is 1.5 and (24 + 8) / 16 gives 2, so the pixel is (14,12). Towards (2,7)
        // the same step gives the mirror image, (6,8). N is never 0 here, as the loop then has no
        // steps.
        const std::int64_t Minor = (2 * K * D + N) / (2 * N);
        Pixels.push_back(XMajor ? TPoint{static_cast<int>(A.X + SX * K), static_cast<int>(A.Y + SY * Minor)}
                                : TPoint{static_cast<int>(A.X + SX * Minor), static_cast<int>(A.Y + SY * K)});
    }
    return Pixels;
}

// The picture as a list of the non-white pixels.
std::vector<TPoint> MarkedPixels(const TCanvas& Canvas)
{
    std::vector<TPoint> Marked;
    // Rows outside, columns inside: this is the order Inside sorts into, and the two must stay the
    // same for the lists to compare equal.
    for (int Y = 0; Y < Canvas.Bitmap().Height(); ++Y)
        for (int X = 0; X < Canvas.Bitmap().Width(); ++X)
            if (PixelAt(Canvas, X, Y) != kWhite)
                Marked.push_back({X, Y});
    return Marked;
}

// Brings a list of expected pixels into the form MarkedPixels returns: those within a canvas of
// the given size, ordered by row and then column, each once.
std::vector<TPoint> Inside(const std::vector<TPoint>& Pixels, TSize Size)
{
    std::vector<TPoint> Kept;
    for (TPoint P : Pixels)
        if (TRect::FromSize(0, 0, Size.Width, Size.Height).Contains(P.X, P.Y))
            Kept.push_back(P);
    std::sort(Kept.begin(), Kept.end(), [](TPoint L, TPoint R) { return std::pair(L.Y, L.X) < std::pair(R.Y, R.X); });
    // unique drops only neighbouring duplicates, so the sort has to come first.
    Kept.erase(std::unique(Kept.begin(), Kept.end()), Kept.end());
    return Kept;
}

TEST(Canvas, StartsWhiteWithBlackCopyPenSolidWhiteBrushAndMinchoFont)
{
    TCanvas Canvas(4, 3);
    EXPECT_EQ(Canvas.Bitmap().Size(), (TSize{4, 3}));
    EXPECT_EQ(MarkedPixels(Canvas).size(), 0u);
    EXPECT_EQ(Canvas.Pen().Color, clBlack);
    EXPECT_EQ(Canvas.Pen().Mode, pmCopy);
    EXPECT_EQ(Canvas.Brush().Color(), clWhite);
    EXPECT_EQ(Canvas.Brush().Style(), bsSolid);
    EXPECT_EQ(Canvas.PenPos(), (TPoint{0, 0}));
    EXPECT_NE(std::string(Canvas.Face().Name).find("Mincho"), std::string::npos) << Canvas.Face().Name;
    EXPECT_EQ(Canvas.Face().PixelSize, 12);
    // The glyph found must carry the letter's own code; another glyph given in its place would not
    // pass.
    for (char32_t Letter : std::u32string_view(U"ｘｙｚ"))
        EXPECT_EQ(Canvas.Face().Find(Letter).Code, Letter) << std::hex << unsigned(Letter);
}

TEST(Canvas, ColoursKeepTheirByteOrderUntilThePixel)
{
    EXPECT_EQ(ColorToPixel(clRed), 0xFFFF0000u);
    EXPECT_EQ(ColorToPixel(clBlue), 0xFF0000FFu);
    // A TColor has red in its lowest byte, a pixel has blue there and full alpha on top. So
    // 0x336699 means red 0x99, green 0x66, blue 0x33, and the pixel reads FF 99 66 33.
    EXPECT_EQ(ColorToPixel(0x00336699), 0xFF996633u);
}

TEST(Canvas, LinesLeaveOutTheirLastPixelInEveryDirection)
{
    const TPoint Centre{10, 10};
    // Four ends along the axes, two on diagonals, then two shallow and two steep slopes.
    const TPoint Ends[] = {{17, 10}, {3, 10}, {10, 16}, {10, 4}, {15, 15}, {5, 5}, {18, 13}, {2, 7}, {12, 18}, {9, 1}};
    for (TPoint End : Ends) {
        TCanvas Canvas(21, 21);
        Canvas.MoveTo(Centre.X, Centre.Y);
        Canvas.LineTo(End.X, End.Y);
        // The pen still moves to the end although that pixel is left unpainted; the next LineTo
        // starts there and paints it, so joined segments share no pixel twice.
        EXPECT_EQ(Canvas.PenPos(), End);
        EXPECT_EQ(PixelAt(Canvas, End.X, End.Y), kWhite) << "end " << End.X << "," << End.Y;
        EXPECT_EQ(MarkedPixels(Canvas), Inside(ReferenceLine(Centre, End), TSize{21, 21}))
            << "end " << End.X << "," << End.Y;
    }
}

// Every line between points on the edges and inside of a small canvas, and
// to points one pixel beyond them: both ends inside (drawn without clipping),
// or one just outside (clipped). Its pixels by the definition, its changed
// area their bounding box.
TEST(Canvas, EveryLineAmongEdgePointsDrawsItsPixelsAndMarksTheirBox)
{
    const TSize Size{9, 7};
    // The canvas holds x from 0 to 8 and y from 0 to 6, so -1 and 9, and -1 and 7 below, lie one
    // pixel beyond. The pairs also include lines with both ends outside that still cross it, such
    // as (-1,3) to (9,3).
    const int Xs[] = {-1, 0, 1, 4, 7, 8, 9};
    const int Ys[] = {-1, 0, 3, 5, 6, 7};
    std::vector<TPoint> Points;
    for (int X : Xs)
        for (int Y : Ys)
            Points.push_back({X, Y});
    for (TPoint From : Points)
        for (TPoint To : Points) {
            // A new canvas for each pair, so that the changed area is that of the one line alone.
            TCanvas Canvas(Size.Width, Size.Height);
            Canvas.MoveTo(From.X, From.Y);
            Canvas.LineTo(To.X, To.Y);
            const std::vector<TPoint> Expected = Inside(ReferenceLine(From, To), Size);
            ASSERT_EQ(MarkedPixels(Canvas), Expected)
                << From.X << "," << From.Y << " to " << To.X << "," << To.Y;
            TRect Box{};
            // The first pixel replaces the empty box instead of being united with it, so the box
            // can't be stretched to take in the corner (0,0) by mistake.
            for (TPoint P : Expected)
                Box = Box.IsEmpty() ? TRect::FromSize(P.X, P.Y, 1, 1)
                                    : Box.United(TRect::FromSize(P.X, P.Y, 1, 1));
            const std::vector<TRect> Changed = Canvas.TakeChanged();
            if (Expected.empty())
                EXPECT_TRUE(Changed.empty()) << From.X << "," << From.Y << " to " << To.X << "," << To.Y;
            else
                EXPECT_EQ(Changed, std::vector<TRect>{Box})
                    << From.X << "," << From.Y << " to " << To.X << "," << To.Y;
        }
}

TEST(Canvas, ZeroLengthLineDrawsNothing)
{
    TCanvas Canvas(5, 5);
    Canvas.MoveTo(2, 2);
    Canvas.LineTo(2, 2);
    EXPECT_TRUE(MarkedPixels(Canvas).empty());
}

TEST(Canvas, PenModesCombinePenAndPixelBitByBit)
{
    struct Case {
        TPenMode Mode;
        TColor Pen;
        TPixel Before;
        TPixel After;
    };
    // Alpha stays FF in each result; the modes work on the colour bits. For blue over red,
    // pmNotXor takes 0000FF xor FF0000 = FF00FF and inverts it to 00FF00. pmNot ignores the pen:
    // 123456 becomes EDCBA9.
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
        TCanvas Canvas(3, 1);
        Canvas.Bitmap().SetPixel(0, 0, C.Before);
        Canvas.Pen() = {C.Pen, C.Mode};
        Canvas.MoveTo(0, 0);
        // One step long with its last pixel left out, so this paints exactly (0,0).
        Canvas.LineTo(1, 0);
        EXPECT_EQ(PixelAt(Canvas, 0, 0), C.After) << "mode " << int(C.Mode);
    }
}

TEST(Canvas, NotXorLineDrawnTwiceRestoresEveryPixelBeneath)
{
    TCanvas Canvas(40, 30);
    TBitmap& Bitmap = Canvas.Bitmap();
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 Random(7);
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 40; ++X)
            Bitmap.SetPixel(X, Y, 0xFF000000u | (Random() & 0xFFFFFFu));
    // Has to be a copy: Bitmap is a reference to the canvas's own picture, which the lines are
    // about to change.
    const TBitmap Before = Bitmap;
    const TPoint Lines[][2] = {{{0, 0}, {39, 29}}, {{35, 2}, {3, 27}}, {{-50, 10}, {90, 12}}, {{20, -5}, {21, 40}}};
    Canvas.Pen() = {clRed, pmNotXor};
    // All lines are drawn once and then all again, not each twice in a row. Where lines cross, a
    // pixel is inverted by several before any is undone; that still comes back because the order
    // of these operations doesn't matter.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (const auto& L : Lines) {
            Canvas.MoveTo(L[0].X, L[0].Y);
            Canvas.LineTo(L[1].X, L[1].Y);
        }
    EXPECT_EQ(Canvas.Bitmap(), Before);
}

TEST(Canvas, FarLineDrawsExactlyItsVisiblePart)
{
    // Ends far outside a small bitmap: the clipped line must cover the same
    // pixels as stepping the whole line would.
    const TSize Size{50, 40};
    const TPoint Lines[][2] = {
        {{-70000, -30001}, {90001, 60000}}, {{25, 20}, {-100003, 99999}},  {{40000, 39}, {-40000, 1}},
        {{-3, -77777}, {45, 88888}},        {{123456, -654321}, {-5, 45}}, {{49, 0}, {-99999, 0}},
    };
    for (const auto& L : Lines) {
        TCanvas Canvas(Size.Width, Size.Height);
        Canvas.MoveTo(L[0].X, L[0].Y);
        Canvas.LineTo(L[1].X, L[1].Y);
        // Clipping must keep the rounding of the whole line: one started afresh from the rounded
        // point at the border could step to the next row or column at another place.
        EXPECT_EQ(MarkedPixels(Canvas), Inside(ReferenceLine(L[0], L[1]), Size))
            << L[0].X << "," << L[0].Y << " -> " << L[1].X << "," << L[1].Y;
    }
}

TEST(Canvas, LinesToTheEndsOfTheCoordinateRange)
{
    constexpr int kMax = 2147483647;
    struct Case {
        TPoint From, To;
        std::vector<TPoint> Expected; // inside a 6 x 6 bitmap
    };
    // Written out by hand, as ReferenceLine would take billions of steps. From -kMax to kMax the
    // difference is 4294967294, more than an int holds. The second case lacks (0,0) because that
    // is its end.
    const Case Cases[] = {
        {{0, 0}, {kMax, kMax}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {{kMax, kMax}, {0, 0}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {{-kMax, 2}, {kMax, 2}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{3, kMax}, {3, -kMax}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {{-kMax, -kMax}, {kMax, -kMax}, {}},
        {{kMax, -kMax}, {-kMax, kMax}, {{0, 0}}}, // x + y = 0 all along: only the corner pixel
    };
    for (const Case& C : Cases) {
        TCanvas Canvas(6, 6);
        Canvas.MoveTo(C.From.X, C.From.Y);
        Canvas.LineTo(C.To.X, C.To.Y);
        std::vector<TPoint> Marked = MarkedPixels(Canvas);
        EXPECT_EQ(Marked, Inside(C.Expected, TSize{6, 6})) << C.From.X << "," << C.From.Y;
    }
}

TEST(Canvas, FillRectLeavesOutRightAndBottomEdges)
{
    TCanvas Canvas(6, 6);
    Canvas.Brush().SetColor(clRed);
    Canvas.FillRect({1, 2, 4, 5});
    std::vector<TPoint> Expected;
    for (int Y = 2; Y < 5; ++Y)
        for (int X = 1; X < 4; ++X)
            Expected.emplace_back(X, Y);
    EXPECT_EQ(MarkedPixels(Canvas), Expected);
    // Partly outside: clipped, no fault.
    Canvas.FillRect({-100, -100, 1, 1});
    // Of that rectangle only (0,0) lies on the canvas, since its right and bottom edges at 1 are
    // left out.
    EXPECT_EQ(PixelAt(Canvas, 0, 0), 0xFFFF0000u);
}

TEST(Canvas, BrushColourAndStyleFollowEachOther)
{
    // The order of the setters matters: a brush meant to be clear needs its style set after its
    // colour, because setting the colour makes it solid again.
    TBrush Brush;
    Brush.SetColor(clRed);
    Brush.SetStyle(bsClear);
    EXPECT_EQ(Brush.Color(), clWhite); // clearing whitens
    Brush.SetColor(clBlue);
    EXPECT_EQ(Brush.Style(), bsSolid); // colouring a clear brush makes it solid
}

TEST(Canvas, TextOutPutsTheCellAtThePointAndMovesThePenToItsEnd)
{
    TCanvas Canvas(60, 30);
    Canvas.Brush().SetColor(clRed);
    Canvas.TextOut(10, 5, "ｘ");
    const int Width = Canvas.TextWidth("ｘ");
    EXPECT_EQ(Width, 12);
    EXPECT_EQ(Canvas.PenPos(), (TPoint{10 + Width, 5}));
    // The cell is filled with the solid brush from its top-left corner on.
    EXPECT_EQ(PixelAt(Canvas, 10, 5), 0xFFFF0000u);
    // These three pixels lie just left of, above and right of the cell; the cell covers x from 10
    // to 21.
    EXPECT_EQ(PixelAt(Canvas, 9, 5), kWhite);
    EXPECT_EQ(PixelAt(Canvas, 10, 4), kWhite);
    EXPECT_EQ(PixelAt(Canvas, 10 + Width, 5), kWhite);

    // With a clear brush only the letter's own pixels change.
    TCanvas Clear(60, 30);
    Clear.Brush().SetStyle(bsClear);
    Clear.TextOut(10, 5, "ｘ");
    const std::vector<TPoint> Marked = MarkedPixels(Clear);
    EXPECT_FALSE(Marked.empty());
    for (TPoint P : Marked) {
        EXPECT_TRUE(TRect::FromSize(10, 5, Width, Clear.TextHeight()).Contains(P.X, P.Y));
        EXPECT_EQ(PixelAt(Clear, P.X, P.Y), 0xFF000000u); // unsmoothed: black or untouched
    }
}

TEST(Canvas, TextFarOutsideTheBitmapDrawsNothingAndKeepsThePenInRange)
{
    TCanvas Canvas(20, 20);
    Canvas.TextOut(2147483647, 2147483647, "ｘ");
    // Adding the letter's width to the largest int would overflow, so the pen stays at the limit.
    EXPECT_EQ(Canvas.PenPos(), (TPoint{2147483647, 2147483647}));
    Canvas.TextOut(-2147483647, 5, "ｘ");
    EXPECT_EQ(Canvas.PenPos().Y, 5);
    EXPECT_TRUE(MarkedPixels(Canvas).empty());
}

TEST(Canvas, ChangedAreaCoversWhatWasDrawnWhateverTheDirection)
{
    TCanvas Canvas(30, 30);
    int Notices = 0;
    // Both lines below run upwards, and the first also to the left, so the areas must come out
    // right from reversed ends. Nothing is taken between them, so the second gives no new notice.
    Canvas.OnChange = [&] { ++Notices; };
    Canvas.MoveTo(25, 20);
    Canvas.LineTo(5, 2);
    Canvas.MoveTo(2, 28);
    Canvas.LineTo(2, 20);
    EXPECT_EQ(Notices, 1); // once per batch
    const std::vector<TRect> Changed = Canvas.TakeChanged();
    for (TPoint P : MarkedPixels(Canvas))
        EXPECT_TRUE(std::any_of(Changed.begin(), Changed.end(), [P](const TRect& R) { return R.Contains(P.X, P.Y); }))
            << P.X << "," << P.Y;
    EXPECT_TRUE(Canvas.TakeChanged().empty());
}

TEST(Canvas, UnallocatableBitmapLeavesAnEmptyCanvasThatDrawsNothing)
{
    // A width of zero yields a null bitmap; the calls after it must cope with having no pixels at
    // all.
    TCanvas Canvas(0, 10);
    EXPECT_TRUE(Canvas.Bitmap().IsNull());
    Canvas.LineTo(5, 5);
    Canvas.FillRect(Canvas.ClipRect());
    Canvas.TextOut(0, 0, "ｘ");
    EXPECT_TRUE(Canvas.TakeChanged().empty());
}


// CopyFrom puts another picture's pixels in place, in the bitmap's own
// memory, and reports the whole bitmap changed; a picture of another size
// changes nothing.
TEST(Canvas, CopyFromTakesAPictureOfItsSizeIntoItsOwnMemory)
{
    // 6 x 8 has as many pixels as 8 x 6, so a check of the pixel count alone would let it through.
    // 0 x 0 is a null picture.
    const struct {
        int Width;
        int Height;
        bool Copied;
    } Cases[] = {{8, 6, true}, {6, 8, false}, {8, 5, false}, {0, 0, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << "x" << C.Height);
        TCanvas Canvas(8, 6);
        // Emptied first, so that the changes taken later are those of CopyFrom.
        Canvas.TakeChanged();
        const TPixel* Memory = Canvas.Bitmap().Bits();
        TBitmap Picture(C.Width, C.Height);
        if (!Picture.IsNull())
            for (int Y = 0; Y < C.Height; ++Y)
                for (int X = 0; X < C.Width; ++X)
                    Picture.SetPixel(X, Y, static_cast<TPixel>(0xFF000000u | (Y * 16 + X)));
        const TBitmap Before = Canvas.Bitmap();
        Canvas.CopyFrom(Picture);
        EXPECT_EQ(Canvas.Bitmap().Bits(), Memory) << "the bitmap keeps its memory";
        if (C.Copied) {
            EXPECT_TRUE(Canvas.Bitmap() == Picture);
            EXPECT_EQ(Canvas.TakeChanged(), std::vector<TRect>{Canvas.Bitmap().Rect()});
        } else {
            EXPECT_TRUE(Canvas.Bitmap() == Before);
            EXPECT_TRUE(Canvas.TakeChanged().empty());
        }
    }
}

} // namespace
