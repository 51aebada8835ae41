// The +1 and −1 ticks of the finished last step against the curve the
// lesson draws: the unrolled axis bends at 3π/2, so each half of it has its
// own levels, and each tick must stand level with the crest or trough drawn
// on its own half, at every zoom.

#include <algorithm>
#include <set>

#include "LayerFixture.h"

namespace {

constexpr TPixel kTickInk = 0xFF000000u;
constexpr TPixel kRed = 0xFFFF0000u;
// The upper view fills the picture's top half.
constexpr int kUpperViewBottom = 328;
// The level ticks stand within this many picture pixels of the curve's
// start or end, the sine's and the cosine's alike.
constexpr int kLevelReach = 16;

enum THalf { hBeforeBend, hAfterBend };

struct TCase {
    bool Cosine;
    THalf Half;
    // The drawn crest and the drawn trough that lie on the half.
    bool Crest;
    bool Trough;
};

// The cosine's crests are its two ends, 0 and 2π, one on each half; its
// trough at π lies before the bend. The sine's crest at π/2 lies before the
// bend and its trough at 3π/2 in the bend itself, where both halves end.
constexpr TCase kCases[] = {
    {true, hBeforeBend, true, true},
    {true, hAfterBend, true, false},
    {false, hBeforeBend, true, true},
    {false, hAfterBend, false, true},
};

class TicksTest : public TeachingLayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TicksTest, EachLevelTickIsLevelWithTheCrestOrTroughDrawnOnItsHalf)
{
    const bool Cosine = GetParam();
    const std::vector<int> Zooms = {1, 2};
    RunLesson(Cosine, 4, Zooms);
    const TBitmap& Picture = LessonPicture();
    const TProjection Upper = Lesson.ProjectionOf(1);
    const int Start = Upper.Project(FinalFoot(0)).X;
    const int End = Upper.Project(FinalFoot(kPointCount)).X;
    // The segments before the bend stand left of its middle, the rest right.
    const int Bend = Upper.Project(UnrolledFoot(3 * kTwoPi / 4)).X;
    ASSERT_LT(Upper.Project(FinalFoot(kLastContactFromStart)).X, Bend);
    ASSERT_GT(Upper.Project(FinalFoot(kLastContactFromEnd)).X, Bend);

    for (const TCase& C : kCases) {
        if (C.Cosine != Cosine)
            continue;
        const bool Before = C.Half == hBeforeBend;
        // The highest and the lowest red pixel drawn on the half.
        int TopRow = Picture.Height();
        int BottomRow = -1;
        for (int Y = 0; Y < kUpperViewBottom; ++Y)
            for (int X = Before ? Start : Bend + 1; X < (Before ? Bend : End + 1); ++X)
                if (Picture.Pixel(X, Y) == kRed) {
                    TopRow = std::min(TopRow, Y);
                    BottomRow = std::max(BottomRow, Y);
                }
        ASSERT_LT(TopRow, BottomRow);
        std::vector<int> Levels;
        if (C.Crest)
            Levels.push_back(TopRow);
        if (C.Trough)
            Levels.push_back(BottomRow);

        for (std::size_t L = 0; L < Zooms.size(); ++L) {
            const int Zoom = Zooms[L];
            const TBitmap& Layer = Layers[L]->Layer();
            SCOPED_TRACE(testing::Message() << (Before ? "before" : "after") << " the bend, zoom " << Zoom);
            // The level ticks: picture rows with a run of tick pixels beside
            // the half's outer end.
            const int From = Zoom * (Before ? Start - kLevelReach : End + 1);
            const int To = Zoom * (Before ? Start : End + 1 + kLevelReach);
            std::set<int> TickRows;
            for (int Y = 0; Y < Zoom * kUpperViewBottom; ++Y) {
                int Run = 0;
                for (int X = std::max(0, From); X < std::min(To, Layer.Width()); ++X) {
                    Run = Layer.Pixel(X, Y) == kTickInk ? Run + 1 : 0;
                    if (Run >= 3 * Zoom)
                        TickRows.insert(Y / Zoom);
                }
            }
            EXPECT_EQ(TickRows.size(), Levels.size());
            for (const int Level : Levels) {
                const bool Near = std::any_of(TickRows.begin(), TickRows.end(),
                                              [&](int Row) { return std::abs(Row - Level) <= 1; });
                EXPECT_TRUE(Near) << "no tick within a pixel of the drawn row " << Level;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, TicksTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Cosine" : "Sine"; });

} // namespace
