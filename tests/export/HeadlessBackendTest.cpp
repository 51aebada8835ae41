// The lesson window on the headless backend: nothing is shown and nothing
// is painted, yet the pixel origin lands at the picture's centre when the
// picture is made, and the lesson draws about it.

#include <gtest/gtest.h>

#include "Clock.h"
#include "FormMain.h"
#include "NullBackend.h"

namespace {

struct TOriginCase {
    TSize Picture;
    TPoint Origin;
};

class HeadlessBackendTest : public ::testing::TestWithParam<TOriginCase> {};

TEST_P(HeadlessBackendTest, ThePictureComesWithItsOriginAtItsCentre)
{
    const TOriginCase& Case = GetParam();
    TNullBackend Headless;
    const TBackendInUse UsingIt(Headless);
    TVirtualClock Clock;
    TFormMain Form(Clock);
    Form.SetClientSize(Case.Picture.Width + TFormMain::kPanelWidth, Case.Picture.Height);
    Form.Show();
    ASSERT_EQ(Form.QuorImage->Width(), Case.Picture.Width);
    ASSERT_EQ(Form.QuorImage->Height(), Case.Picture.Height);
    ASSERT_FALSE(Form.QuorImage->Canvas().Bitmap().IsNull());
    EXPECT_EQ(Form.QuorImage->Origin(), Case.Origin);
    // The first step draws about that origin: the circle passes through
    // the point at angle 0 as the view below projects it from there.
    Form.ButtonPhase1->Click();
    EXPECT_TRUE(Form.ButtonPhase2->Enabled());
    const TPoint Start = ViewProjection(ViewTable[0], Case.Origin).Project({1, 0, 0});
    const TBitmap& Picture = *Form.QuorImage->Picture();
    if (Picture.Rect().Contains(Start.X, Start.Y)) {
        EXPECT_EQ(Picture.Pixel(Start.X, Start.Y), ColorToPixel(clBlue));
    }
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TOriginCase& Case, std::ostream* Out)
{
    *Out << "Picture" << Case.Picture.Width << "x" << Case.Picture.Height;
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeadlessBackendTest,
                         ::testing::Values(TOriginCase{{828, 657}, {414, 328}}, TOriginCase{{401, 299}, {200, 149}},
                                           TOriginCase{{1, 1}, {0, 0}}),
                         ::testing::PrintToStringParamName());

} // namespace
