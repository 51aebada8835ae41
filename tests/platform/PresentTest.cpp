// The one road from the picture to the screen: the overlays composed in
// order over the picture, and the screen's pixels of any part equal to the
// same part of the whole, with the overlays or already composed.

#include <cmath>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "Present.h"
#include "Resample.h"

namespace {

// Builds small bitmaps in memory, composes or presents them, and compares pixels exactly, with no
// window or screen involved. ComposePicture is checked first at single points whose colour tells
// which layer won. Its output then serves as the reference for PresentPicture, which must give the
// same pixels whether it receives the layers apart or already merged. The last test compares
// PresentPicture with itself at two nearly equal factors.
constexpr TPixel kRed = 0xFFFF0000u;
constexpr TPixel kBlue = 0xFF0000FFu;
constexpr TPixel kGrey = 0xFF808080u;

TBitmap Filled(int Width, int Height, TPixel Value)
{
    TBitmap Bitmap(Width, Height);
    Bitmap.Fill(Value);
    return Bitmap;
}

// A picture of thin lines and a label's worth of overlay: every factor's
// shares and every composing step show in it.
struct TScene {
    // The overlays start at 0, fully transparent, so only the blocks drawn below can hide the
    // white picture.
    TBitmap Picture = Filled(40, 30, 0xFFFFFFFFu);
    TBitmap Lower = Filled(40, 30, 0);
    TBitmap Upper = Filled(40, 30, 0);
    TScene()
    {
        for (int X = 0; X < 40; ++X)
            Picture.SetPixel(X, 7, kGrey);
        for (int Y = 0; Y < 30; ++Y)
            Picture.SetPixel(11, Y, kGrey);
        // Red fills columns 8 to 19 and rows 5 to 14, across both grey lines.
        for (int Y = 5; Y < 15; ++Y)
            for (int X = 8; X < 20; ++X)
                Lower.SetPixel(X, Y, kRed);
        // Blue overlaps red only in columns 15 to 19 and rows 10 to 14, which is where the order
        // of the overlays shows.
        for (int Y = 10; Y < 20; ++Y)
            for (int X = 15; X < 25; ++X)
                Upper.SetPixel(X, Y, kBlue);
    }
};

std::vector<TPixel> Screen(TPixelsView Picture, std::span<const TShownOverlay> Overlays, double Factor,
                           const TRect& Area)
{
    // The buffer holds Area alone, with its width as the row stride, so screen pixel (X, Y) lies
    // at (Y - Top) * Width + X - Left.
    std::vector<TPixel> Out(static_cast<std::size_t>(Area.Width()) * Area.Height());
    PresentPicture(Picture, Overlays, Factor, Area, Out.data(), Area.Width());
    return Out;
}

} // namespace

TEST(Present, ALaterOverlayCoversAnEarlierOneAndOpaqueAreasBoundWhereEachIsTaken)
{
    const TScene Scene;
    // Right and Bottom are exclusive: columns 15 to 17 are listed, so (19, 12) is blue in Upper
    // yet must come out red.
    const std::vector<TRect> UpperOnlyHere{TRect{15, 10, 18, 20}};
    struct TCase {
        const char* Name;
        bool Picture;
        // Null sets no bound: the overlay is then taken wherever it has pixels.
        const std::vector<TRect>* UpperOpaque;
        TPoint At;
        TPixel Expected;
    };
    const TCase Cases[] = {
        {"picture alone", true, nullptr, {2, 2}, 0xFFFFFFFFu},
        {"lower over the picture", true, nullptr, {9, 6}, kRed},
        {"upper over lower", true, nullptr, {16, 12}, kBlue},
        {"upper outside its opaque areas is not taken", true, &UpperOnlyHere, {19, 12}, kRed},
        {"upper within its opaque areas", true, &UpperOnlyHere, {16, 12}, kBlue},
        {"no picture: transparent under the overlays", false, nullptr, {2, 2}, 0u},
        {"no picture: the overlays composed", false, nullptr, {16, 12}, kBlue},
    };
    for (const TCase& Case : Cases) {
        const TShownOverlay Overlays[] = {{.Pixels = Scene.Lower},
                                          {.Pixels = Scene.Upper, .Opaque = Case.UpperOpaque}};
        // A colour no case expects, so a pixel left unwritten fails, even where the result should
        // be transparent.
        TBitmap Out = Filled(40, 30, 0xFF123456u);
        ComposePicture(Case.Picture ? TPixelsView(Scene.Picture) : TPixelsView(), Overlays, Out.Rect(),
                       Out.Bits(), 40);
        EXPECT_EQ(Out.Pixel(Case.At.X, Case.At.Y), Case.Expected) << Case.Name;
    }
}

TEST(Present, AnyPartOfTheScreenIsThatPartOfTheWholeWithTheOverlaysComposed)
{
    const TScene Scene;
    const TShownOverlay Overlays[] = {{.Pixels = Scene.Lower}, {.Pixels = Scene.Upper}};
    TBitmap Composed(40, 30);
    ComposePicture(Scene.Picture, Overlays, Composed.Rect(), Composed.Bits(), 40);
    // Whole, fractional and reducing factors. At 2, screen rows 2 and 3 both show picture row 1,
    // so the band edge at row 3 cuts through a picture pixel.
    for (const double Factor : {1.0, 2.0, 4.0 / 3.0, 5.0 / 3.0, 1.1522, 0.75}) {
        // Rounded to whole pixels: 0.75 gives 30 by 23, from 22.5, which still holds the middle
        // part.
        const int Width = static_cast<int>(std::lround(40 * Factor));
        const int Height = static_cast<int>(std::lround(30 * Factor));
        const TRect Whole{0, 0, Width, Height};
        const std::vector<TPixel> Expected = Screen(Composed, {}, Factor, Whole);
        EXPECT_EQ(Screen(Scene.Picture, Overlays, Factor, Whole), Expected) << Factor;
        // Bands of rows and a part in the middle, as the page asks for them.
        for (const TRect& Part : {TRect{0, 0, Width, 3}, TRect{0, 3, Width, Height}, TRect{5, 7, 19, 16}}) {
            const std::vector<TPixel> Shown = Screen(Scene.Picture, Overlays, Factor, Part);
            for (int Y = Part.Top; Y < Part.Bottom; ++Y)
                for (int X = Part.Left; X < Part.Right; ++X)
                    ASSERT_EQ(Shown[static_cast<std::size_t>((Y - Part.Top) * Part.Width() + X - Part.Left)],
                              Expected[static_cast<std::size_t>(Y * Width + X)])
                        << Factor << " at (" << X << ", " << Y << ")";
        }
    }
}

TEST(Present, AScaleAHairOffASimpleFractionShowsAsThatFraction)
{
    const TScene Scene;
    // The browser's 4/3 in single precision, Qt's in 16 bits of fraction.
    const struct {
        double Exact;
        // Each fraction is approached from both sides, once from above and once from below.
        double Given;
    } Cases[] = {{4.0 / 3.0, 1.3333333730697632},
                 {4.0 / 3.0, 1.3333282470703125},
                 {5.0 / 3.0, 1.6666666269302368},
                 {5.0 / 3.0, 1.6666717529296875}};
    for (const auto& Case : Cases) {
        // Sized from the exact factor for both calls, 53 by 40 at 4/3, so only pixel values can
        // differ.
        const TRect Whole{0, 0, static_cast<int>(std::lround(40 * Case.Exact)),
                          static_cast<int>(std::lround(30 * Case.Exact))};
        EXPECT_EQ(Screen(Scene.Picture, {}, Case.Given, Whole), Screen(Scene.Picture, {}, Case.Exact, Whole))
            << Case.Given;
    }
}
