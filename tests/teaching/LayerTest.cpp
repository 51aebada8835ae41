// The teaching layer over the whole lesson, run headless: where its marks
// stand against the lesson's own pictures, and how it changes.

#include <set>

#include "Glyphs.h"
#include "LayerFixture.h"
#include "Sprites.h"

namespace {

// The tick marks are drawn in plain black; the labels' letters are a dark
// grey on a white halo.
constexpr TPixel kTickInk = 0xFF000000u;
constexpr TPixel kWhite = 0xFFFFFFFFu;
constexpr TPixel kRed = 0xFFFF0000u;
// The upper view fills the picture's top half.
constexpr int kUpperViewBottom = 328;

bool Opaque(TPixel P) { return (P >> 24) != 0; }

class LayerLessonTest : public TeachingLayerTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Cosine() const { return GetParam(); }
};

// Over every picture of the lesson the labels stand on blank picture, or,
// where nothing near is free, a label naming a point stands over the
// picture whole, its letters dark on their white halo; they keep clear of
// each other and of the ticks, and a moment shown again changes nothing.
TEST_P(LayerLessonTest, LabelsStandClearOfThePictureAndOfEachOther)
{
    int Moments = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        ++Moments;
        const TBitmap& Picture = LessonPicture();
        const TBitmap& Layer = this->Layer().Layer();
        const std::vector<TRect> Marks = this->Layer().Marks();
        std::vector<TRect> OverThePicture;
        for (const TTeachingLayer::TNamedLabel& Label : this->Layer().NamedLabels())
            if (Label.Over)
                OverThePicture.push_back(Label.Label);
        const auto Over = [&](int X, int Y) {
            return std::any_of(OverThePicture.begin(), OverThePicture.end(),
                               [&](const TRect& R) { return R.Contains(X, Y); });
        };
        for (std::size_t I = 0; I < Marks.size(); ++I)
            for (std::size_t J = I + 1; J < Marks.size(); ++J)
                ASSERT_TRUE(Marks[I].Intersected(Marks[J]).IsEmpty())
                    << "step " << Moment.Step << " frame " << Moment.Frame << ": marks " << I << " and " << J;
        for (const TRect& Mark : Marks)
            for (int Y = Mark.Top; Y < Mark.Bottom; ++Y)
                for (int X = Mark.Left; X < Mark.Right; ++X) {
                    const TPixel P = Layer.Pixel(X, Y);
                    if (Opaque(P) && P != kTickInk && Picture.Pixel(X, Y) != kWhite) {
                        ASSERT_TRUE(Over(X, Y) && (P == kLabelInk || P == kLabelHalo))
                            << "step " << Moment.Step << " frame " << Moment.Frame << " at " << X << "," << Y;
                    }
                }
        if (Moment.Finished) {
            // Nothing opaque outside the marks.
            for (int Y = 0; Y < Layer.Height(); ++Y)
                for (int X = 0; X < Layer.Width(); ++X) {
                    if (Opaque(Layer.Pixel(X, Y))) {
                        ASSERT_TRUE(std::any_of(Marks.begin(), Marks.end(),
                                                [&](const TRect& R) { return R.Contains(X, Y); }))
                            << "step " << Moment.Step << " at " << X << "," << Y;
                    }
                }
        }
        // The same moment again: nothing to change, nothing touched.
        const TBitmap Before = Layer;
        EXPECT_TRUE(this->Layer().Show(Moment, Picture).empty())
            << "step " << Moment.Step << " frame " << Moment.Frame;
        ASSERT_TRUE(Before == Layer);
    };
    RunLesson(Cosine());
    EXPECT_GT(Moments, 4000);
}

// The layer kept up moment by moment, and one shown only every fifth moment
// and passed the others, are the layer a fresh one draws for that moment
// alone: what a surface shows does not depend on which moments it saw. So
// with the labels at their own size and large.
TEST_P(LayerLessonTest, KeptUpLayerEqualsAFreshOne)
{
    int Compared = 0;
    // At each size: the layer kept up and the one shown every fifth moment.
    Layers.push_back(MakeLayer(1, Cosine(), false, true));
    std::array<std::unique_ptr<TTeachingLayer>, 2> Sparse;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        const bool Shown = Moment.Finished || Moment.Frame % 5 == 0;
        for (const bool Large : {false, true}) {
            std::unique_ptr<TTeachingLayer>& Few = Sparse[Large];
            if (!Few)
                Few = MakeLayer(1, Cosine(), false, Large);
            if (Shown)
                static_cast<void>(Few->Show(Moment, LessonPicture()));
            else
                Few->Pass(Moment);
        }
        if (!Moment.Finished && Moment.Frame % 35 != 5)
            return;
        for (const bool Large : {false, true}) {
            const TTeachingLayer& Kept = *Layers[Large ? 0 : 1];
            ASSERT_EQ(Kept.Large(), Large);
            const auto Fresh = MakeLayer(1, Cosine(), false, Large);
            static_cast<void>(Fresh->Show(Moment, LessonPicture()));
            ASSERT_TRUE(Fresh->Layer() == Kept.Layer())
                << (Large ? "large, " : "") << "step " << Moment.Step << " frame " << Moment.Frame;
            if (Shown) {
                ASSERT_TRUE(Fresh->Layer() == Sparse[Large]->Layer())
                    << (Large ? "large, " : "") << "shown every fifth moment: step " << Moment.Step
                    << " frame " << Moment.Frame;
            }
        }
        ++Compared;
    };
    RunLesson(Cosine());
    EXPECT_GT(Compared, 100);
}

// At zoom 2 every pixel of the layer at zoom 1 is a 2 x 2 square, and the
// changed areas are those of zoom 1, doubled.
TEST_P(LayerLessonTest, ZoomMagnifiesPixelForPixel)
{
    int Compared = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        if (!Moment.Finished && Moment.Frame % 11 != 3)
            return;
        const TBitmap& One = Layers[0]->Layer();
        const TBitmap& Two = Layers[1]->Layer();
        ASSERT_EQ(Two.Width(), 2 * One.Width());
        ASSERT_EQ(Two.Height(), 2 * One.Height());
        for (int Y = 0; Y < Two.Height(); ++Y)
            for (int X = 0; X < Two.Width(); ++X)
                ASSERT_EQ(Two.Pixel(X, Y), One.Pixel(X / 2, Y / 2))
                    << "step " << Moment.Step << " frame " << Moment.Frame << " at " << X << "," << Y;
        ++Compared;
    };
    RunLesson(Cosine(), 4, {1, 2});
    EXPECT_GT(Compared, 300);
}

// After the last step: each θ tick hangs from the foot the picture draws for
// that angle, and the +1 and −1 ticks stand level with the ends of the
// highest and the lowest red segment of the unrolled curve.
TEST_P(LayerLessonTest, TicksStandOnTheDrawnCurve)
{
    RunLesson(Cosine());
    const TBitmap& Picture = LessonPicture();
    const TBitmap& Layer = this->Layer().Layer();
    const TProjection Upper = Lesson.ProjectionOf(1);
    const auto Tick = [&](int X, int Y) { return Layer.Pixel(X, Y) == kTickInk; };

    for (const int Index : {0, 45, 90}) {
        const TPoint Foot = Upper.Project(FinalFoot(Index));
        SCOPED_TRACE(Index);
        // A one-pixel upright through the foot.
        for (int Dy = -3; Dy <= 3; ++Dy)
            EXPECT_TRUE(Tick(Foot.X, Foot.Y + Dy)) << Dy;
        EXPECT_FALSE(Tick(Foot.X - 1, Foot.Y - 3));
        EXPECT_FALSE(Tick(Foot.X + 1, Foot.Y - 3));
    }

    int TopRow = Picture.Height();
    int BottomRow = -1;
    for (int Y = 0; Y < kUpperViewBottom; ++Y)
        for (int X = 0; X < Picture.Width(); ++X)
            if (Picture.Pixel(X, Y) == kRed) {
                TopRow = std::min(TopRow, Y);
                BottomRow = std::max(BottomRow, Y);
            }
    // The level ticks: rows with a run of tick pixels left of the curve's start.
    const TPoint Start = Upper.Project(FinalFoot(0));
    std::set<int> LevelRows;
    for (int Y = 0; Y < kUpperViewBottom; ++Y) {
        int Run = 0;
        for (int X = std::max(0, Start.X - 16); X < Start.X; ++X) {
            Run = Tick(X, Y) ? Run + 1 : 0;
            if (Run >= 3)
                LevelRows.insert(Y);
        }
    }
    EXPECT_EQ(LevelRows, (std::set<int>{TopRow, BottomRow}));
    // The short axis joins them, so that "1" does not read as "1−".
    int AxisColumns = 0;
    for (int X = std::max(0, Start.X - 16); X < Start.X; ++X) {
        bool Whole = true;
        for (int Y = TopRow; Y <= BottomRow; ++Y)
            Whole = Whole && Tick(X, Y);
        AxisColumns += Whole;
    }
    EXPECT_EQ(AxisColumns, 1);
}

// The running step's caption (the widest mark) stands under the drawing:
// below every pixel the lesson has drawn, at the picture's foot, on every
// picture of every step.
TEST_P(LayerLessonTest, TheCaptionStandsUnderTheDrawing)
{
    constexpr int kCaptionWidth = 150;
    int Checked = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        if (!Moment.Finished && Moment.Frame % 13 != 1)
            return;
        const TBitmap& Picture = LessonPicture();
        int LowestDrawn = -1;
        for (int Y = 0; Y < Picture.Height(); ++Y)
            for (int X = 0; X < Picture.Width(); ++X)
                if (Picture.Pixel(X, Y) != kWhite)
                    LowestDrawn = Y;
        const std::vector<TRect> Marks = Layer().Marks();
        const auto Caption = std::max_element(
            Marks.begin(), Marks.end(), [](const TRect& A, const TRect& B) { return A.Width() < B.Width(); });
        ASSERT_NE(Caption, Marks.end()) << "step " << Moment.Step << " frame " << Moment.Frame;
        ASSERT_GT(Caption->Width(), kCaptionWidth) << "step " << Moment.Step << " frame " << Moment.Frame;
        EXPECT_GT(Caption->Top, LowestDrawn) << "step " << Moment.Step << " frame " << Moment.Frame;
        EXPECT_LE(Caption->Bottom, Picture.Height());
        EXPECT_GT(Caption->Top, Picture.Height() * 3 / 4);
        ++Checked;
    };
    RunLesson(Cosine());
    EXPECT_GT(Checked, 300);
}

INSTANTIATE_TEST_SUITE_P(Curves, LayerLessonTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "Cosine" : "Sine";
                         });

// The count of the labels' letter pixels (neither halo nor tick) within
// Radius of P.
int InkNear(const TBitmap& Layer, TPoint P, int Radius)
{
    int Count = 0;
    for (int Y = std::max(0, P.Y - Radius); Y <= std::min(Layer.Height() - 1, P.Y + Radius); ++Y)
        for (int X = std::max(0, P.X - Radius); X <= std::min(Layer.Width() - 1, P.X + Radius); ++X) {
            const TPixel Pixel = Layer.Pixel(X, Y);
            Count += Opaque(Pixel) && Pixel != kWhite && Pixel != kTickInk;
        }
    return Count;
}

// In step 3, H names the end of PH that turns: before the turn it stands by
// the foot on the axis, at the end by the segment's top, and nothing is left
// at the old foot.
TEST_F(TeachingLayerTest, FootFollowsTheTurningEndOfPH)
{
    // Late in the step, where the segments still lying in the circle's plane
    // leave room at the foot.
    constexpr int kPoint = 80;
    constexpr int kNear = 14;
    int Checked = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        if (Moment.Step != 3 || Moment.Point != kPoint || Moment.Finished ||
            (Moment.Turn != 0 && Moment.Turn != kTurnSteps))
            return;
        const TProjection Upper = Lesson.ProjectionOf(1);
        const double Theta = LessonAngle(kPoint);
        const TPoint OldFoot = Upper.Project({std::cos(Theta), 0, 0});
        const TPoint End = Upper.Project(Moment.Foot);
        EXPECT_GT(InkNear(Layer().Layer(), End, kNear), 0) << "turn " << Moment.Turn;
        if (Moment.Turn == kTurnSteps) {
            EXPECT_EQ(InkNear(Layer().Layer(), OldFoot, kNear), 0);
        }
        ++Checked;
    };
    RunLesson(false, 3);
    EXPECT_EQ(Checked, 2);
}

// In step 2, H is named in both views at every picture, for the sine and
// for the cosine, where the perpendiculars crowd the axis H lies on: it
// finds a free place farther off rather than being left out.
TEST_P(LayerLessonTest, FootIsNamedThroughoutStepTwo)
{
    constexpr int kNear = 45;
    int Pictures = 0;
    int Missing = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        if (Moment.Step != 2 || Moment.Finished)
            return;
        const double Theta = LessonAngle(Moment.Point);
        const TVector3 Foot = Cosine() ? TVector3{0, std::sin(Theta), 0} : TVector3{std::cos(Theta), 0, 0};
        for (const int View : {0, 1}) {
            ++Pictures;
            if (InkNear(Layer().Layer(), Lesson.ProjectionOf(View).Project(Foot), kNear) == 0)
                ++Missing;
        }
    };
    RunLesson(Cosine(), 2);
    EXPECT_GT(Pictures, 150);
    EXPECT_EQ(Missing, 0) << "of " << Pictures;
}

// The layer names the lesson's angles through the one formatter.
TEST(AngleTextTest, NamesLessonPoints)
{
    struct TCase {
        int Index;
        bool InRadians;
        const char* Text;
    };
    const TCase Cases[] = {
        {0, false, "0°"},   {1, false, "4°"},  {30, false, "120°"}, {90, false, "360°"},
        {0, true, "0"},     {1, true, "π/45"}, {15, true, "π/3"},   {22, true, "22π/45"},
        {30, true, "2π/3"}, {45, true, "π"},   {60, true, "4π/3"},  {90, true, "2π"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(AngleText(Case.Index, Case.InRadians), Case.Text) << Case.Index << " " << Case.InRadians;
}

// Every character the layer writes is in the labels' glyph table: the step
// buttons' captions and hints, the hint for the cosine, the layer's own signs.
TEST_F(TeachingLayerTest, LabelFaceHoldsEveryCharacterWritten)
{
    std::vector<std::string> Texts = {
        "Ｏ",   "Ｐ", "Ｈ", "θ = 360°", "θ = 22π/45", "0",         "π/2",
        "3π/2", "2π", "1",  "−1",       "y = sin θ",  "y = cos θ", "円周上の点Ｐからｙ軸に垂線ＰＨを下ろす",
        "　"};
    for (int Step = 1; Step <= 4; ++Step)
        for (const bool Cosine : {false, true}) {
            Texts.push_back(LabelTexts(Cosine).Captions.at(static_cast<std::size_t>(Step - 1)));
            Texts.push_back(LabelTexts(Cosine).Hints.at(static_cast<std::size_t>(Step - 1)));
        }
    for (const std::string& Text : Texts)
        ForEachCodePoint(Text, [&](char32_t Code) {
            EXPECT_EQ(kMinchoLabelFace.Find(Code).Code, Code) << Text << " U+" << std::hex << unsigned(Code);
        });
}

} // namespace
