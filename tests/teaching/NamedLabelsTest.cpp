// The labels that name the lesson's points, O, P and H, at every moment of
// the lesson, at both sizes: always there, by their point or joined to it by
// a leader, and never hiding a line of the picture.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "Glyphs.h"
#include "Image.h"
#include "LabelsOverlay.h"
#include "LayerFixture.h"

namespace {

constexpr TPixel kWhite = 0xFFFFFFFFu;
constexpr TPixel kTickInk = 0xFF000000u;
constexpr TPixel kLetterInk = 0xFF202020u;
constexpr TPixel kLeaderInk = kLetterInk;
// The white halo about a label's letters, in the face's pixels.
constexpr int kHalo = 2;
// Filling a 1920 x 1080 screen the window magnifies the picture (657 rows,
// the window's height) 1080 / 657 times; P and H must then stand at least 36
// screen pixels tall.
constexpr double kFullScreenScale = 1080.0 / 657.0;
constexpr int kScreenLetterPixels = 36;
// Points this near each other read as one place, whichever a label names.
constexpr double kSamePlacePixels = 4;

bool Opaque(TPixel P) { return (P >> 24) != 0; }

// The one glyph of a label's name.
const TGlyph& NameGlyph(const std::string& Name)
{
    const TGlyph* Glyph = nullptr;
    ForEachCodePoint(Name, [&](char32_t Code) { Glyph = &kMinchoLabelFace.Find(Code); });
    return *Glyph;
}

struct TSizeCase {
    bool Cosine;
    bool Large;
};

class NamedLabelsTest : public TeachingLayerTest, public ::testing::WithParamInterface<TSizeCase> {
protected:
    bool Cosine() const { return GetParam().Cosine; }
    bool Large() const { return GetParam().Large; }
    int Scale() const { return Large() ? TTeachingLayer::kLargeScale : 1; }
};

// Every moment of every step, in both views: O is named, and P and H in
// steps 2 and 3; each label shows its letter whole, dark, and where it
// stands over the picture its white halo whole about it, so that no line
// crossing it makes it read as another letter (an O as a C); it stands
// within its own height of its point or is joined to it by a leader; and no
// other pixel of the layer hides a line of the picture (ticks aside, which
// mark the picture itself).
TEST_P(NamedLabelsTest, EveryPointIsNamedAtEveryMomentAndNoLineIsHidden)
{
    const TTeachingLayer::TTexts Texts = LabelTexts(Cosine());
    const std::map<char, const TGlyph*> Glyphs = {
        {'O', &NameGlyph(Texts.Origin)}, {'P', &NameGlyph(Texts.Point)}, {'H', &NameGlyph(Texts.Foot)}};
    // Per label and view: the moments it was wanted, and missed.
    std::map<std::string, std::pair<int, int>> Named;
    std::set<std::string> Faults;
    const auto Fault = [&](const TLessonMoment& Moment, const std::string& What) {
        if (Faults.size() < 12) {
            std::ostringstream Out;
            Out << "step " << Moment.Step << " frame " << Moment.Frame << " point " << Moment.Point << ": "
                << What;
            Faults.insert(Out.str());
        }
    };
    int Moments = 0;
    int Led = 0;
    int Over = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        ++Moments;
        const TBitmap& Picture = LessonPicture();
        const TBitmap& Layer = this->Layer().Layer();
        const std::vector<TTeachingLayer::TNamedLabel> Labels = this->Layer().NamedLabels();
        for (const int View : {0, 1}) {
            const TProjection Projection = Lesson.ProjectionOf(View);
            std::vector<std::pair<char, TPoint>> Wanted = {{'O', Projection.Project({})}};
            if (Moment.Step == 2 || Moment.Step == 3) {
                Wanted.push_back({'P', Projection.Project(Moment.P)});
                Wanted.push_back({'H', Projection.Project(Moment.Foot)});
            }
            for (const auto& [Name, Point] : Wanted) {
                if (!Picture.Rect().Contains(Point.X, Point.Y))
                    continue;
                const std::string Key = std::string(1, Name) + (View == 0 ? " face on" : " oblique");
                ++Named[Key].first;
                const auto Label = std::find_if(Labels.begin(), Labels.end(), [&](const auto& L) {
                    return L.Name == Name && L.View == View;
                });
                if (Label == Labels.end()) {
                    ++Named[Key].second;
                    Fault(Moment, Key + " missing");
                    continue;
                }
                if (Label->Point != Point)
                    Fault(Moment, Key + " names another point");
                Over += Label->Over;
                // The letter, dark, or the picture's line where one crosses it.
                const TGlyph& Glyph = *Glyphs.at(Name);
                const int S = Scale();
                int Wrong = 0;
                for (int R = 0; R < Glyph.Height * S; ++R)
                    for (int C = 0; C < Glyph.Width * S; ++C) {
                        if (!Glyph.Inked(C / S, R / S, kMinchoLabelFace.Bits))
                            continue;
                        const int X = Label->Label.Left + kHalo * S + C;
                        const int Y = Label->Label.Top + kHalo * S + R;
                        Wrong += Layer.Pixel(X, Y) != kLetterInk;
                    }
                if (Wrong)
                    Fault(Moment, Key + ": its letter does not show whole");
                // Over the picture, its halo whole: white wherever the
                // sprite is neither clear nor a letter.
                if (Label->Over) {
                    int Crossed = 0;
                    for (int Y = Label->Label.Top; Y < Label->Label.Bottom; ++Y)
                        for (int X = Label->Label.Left; X < Label->Label.Right; ++X) {
                            const TPixel Shown = Layer.Pixel(X, Y);
                            Crossed += Opaque(Shown) && Shown != kLetterInk && Shown != kWhite;
                        }
                    if (Crossed)
                        Fault(Moment, Key + ": a line crosses its halo");
                }
                // By its point, or joined to it: the leader's dots lead from
                // beside the point to beside the label, one pixel apart.
                const TRect& L = Label->Label;
                const int Dx = std::clamp(Point.X, L.Left, L.Right - 1) - Point.X;
                const int Dy = std::clamp(Point.Y, L.Top, L.Bottom - 1) - Point.Y;
                if (Dx * Dx + Dy * Dy <= L.Height() * L.Height())
                    continue;
                ++Led;
                std::set<std::pair<int, int>> Leader;
                for (const TRect& Run : Label->Leader)
                    for (int Y = Run.Top; Y < Run.Bottom; ++Y)
                        for (int X = Run.Left; X < Run.Right; ++X) {
                            Leader.insert({X, Y});
                            const TPixel Shown = Layer.Pixel(X, Y);
                            if (Picture.Pixel(X, Y) == kWhite ? Shown != kLeaderInk : Opaque(Shown))
                                Fault(Moment,
                                      Key + ": its leader is not drawn where the picture is blank alone");
                        }
                std::vector<std::pair<int, int>> Pending;
                std::set<std::pair<int, int>> Reached;
                for (const auto& P : Leader)
                    if (std::max(std::abs(P.first - Point.X), std::abs(P.second - Point.Y)) <= kHalo + 1) {
                        Pending.push_back(P);
                        Reached.insert(P);
                    }
                bool Joined = false;
                while (!Pending.empty()) {
                    const auto [X, Y] = Pending.back();
                    Pending.pop_back();
                    Joined = Joined || (X >= L.Left - 1 && X <= L.Right && Y >= L.Top - 1 && Y <= L.Bottom);
                    for (int Ny = Y - 2; Ny <= Y + 2; ++Ny)
                        for (int Nx = X - 2; Nx <= X + 2; ++Nx)
                            if (Leader.count({Nx, Ny}) && Reached.insert({Nx, Ny}).second)
                                Pending.push_back({Nx, Ny});
                }
                if (!Joined)
                    Fault(Moment, Key + " stands away from its point with no leader to it");
                // In sight: half of its dots or more drawn, where the
                // picture is blank, the others hidden among its lines.
                const auto Drawn = std::count_if(Leader.begin(), Leader.end(), [&](const auto& P) {
                    return Layer.Pixel(P.first, P.second) == kLeaderInk;
                });
                if (2 * static_cast<std::size_t>(Drawn) < Leader.size())
                    Fault(Moment, Key + ": its leader is lost among the lines");
            }
        }
        // No line of the picture hidden but under a label standing over it,
        // and the marks apart.
        const std::vector<TRect> Marks = this->Layer().Marks();
        const auto UnderALabel = [&](int X, int Y) {
            return std::any_of(Labels.begin(), Labels.end(),
                               [&](const auto& L) { return L.Over && L.Label.Contains(X, Y); });
        };
        for (std::size_t I = 0; I < Marks.size(); ++I) {
            for (std::size_t J = I + 1; J < Marks.size(); ++J)
                if (!Marks[I].Intersected(Marks[J]).IsEmpty())
                    Fault(Moment, "two marks meet");
            const TRect R = Marks[I].Intersected(Picture.Rect());
            for (int Y = R.Top; Y < R.Bottom; ++Y)
                for (int X = R.Left; X < R.Right; ++X) {
                    const TPixel Line = Picture.Pixel(X, Y);
                    const TPixel Shown = Layer.Pixel(X, Y);
                    if (Line == kWhite || !Opaque(Shown) || Shown == kTickInk || UnderALabel(X, Y))
                        continue;
                    if (Shown != Line) {
                        std::ostringstream What;
                        What << "a line of the picture hidden at " << X << "," << Y;
                        Fault(Moment, What.str());
                    }
                }
        }
    };
    RunLesson(Cosine(), 4, {1}, Large());
    EXPECT_GT(Moments, 4000);
    for (const auto& [Key, Counts] : Named) {
        EXPECT_GT(Counts.first, Key[0] == 'O' ? 4000 : 4000 - 100) << Key;
        EXPECT_EQ(Counts.second, 0) << Key << " missing at " << Counts.second << " of " << Counts.first
                                    << " moments";
    }
    EXPECT_EQ(Named.size(), 6u);
    // Crowded pictures call for both ways out.
    EXPECT_GT(Led, 0);
    EXPECT_GT(Over, 0);
    for (const std::string& What : Faults)
        ADD_FAILURE() << What;
}

// The points a label of Name may be taken to name in View at Moment, its
// own aside: for H the ends of the other perpendiculars drawn (their feet,
// or their tops once stood upright); for O those and P and H; for P the
// other points of the circle a perpendicular leaves from. The ticks' names
// are checked against the other ticks' points apart from this.
// (P is left out: it is the one point of the circle marked.)
std::vector<TPoint> PointsOfKind(char Name, const TLessonMoment& Moment, const TProjection& View)
{
    std::vector<TPoint> Points;
    if (Name != 'O' && Name != 'H' && Name != 'P')
        return Points;
    const TCurveChoice Curve = Moment.Curve;
    const auto Add = [&](const TVector3& P) { Points.push_back(View.Project(P)); };
    if (Moment.Step == 2 || Moment.Step == 3) {
        const int Drawn = Moment.Step == 2 ? Moment.Point : kPointCount;
        for (int I = 0; I <= Drawn; ++I) {
            const double T = LessonAngle(I);
            const double C = std::cos(T);
            const double S = std::sin(T);
            if (Name == 'P') {
                Add(CirclePoint(C, S));
                continue;
            }
            // Step 3 stands them up in turn, the one at P turning.
            if (Moment.Step == 3 && I < Moment.Point)
                Add({C, S, CurveHeight(Curve, T)});
            else if (Moment.Step == 2 || I > Moment.Point)
                Add(PerpendicularFoot(Curve, C, S));
        }
        if (Name == 'O') {
            Add(Moment.P);
            Add(Moment.Foot);
        }
    }
    return Points;
}

// Every moment of steps 2 to 4, in both views, at both sizes: a label that
// stands by its point without a leader is nearer its own point than any
// other point it could be read as naming (of the points of its kind, its
// own is nearest the label's box, within a pixel; points as near as its own
// as kSamePlacePixels read as one place), so that no H stands by another
// perpendicular's foot, no O by H, and no tick's name by another tick.
TEST_P(NamedLabelsTest, EachLabelStandsNearestItsOwnPoint)
{
    std::set<std::string> Faults;
    int Checked = 0;
    int Labels = 0;
    std::map<char, int> Seen;
    Seen['O'] = Seen['P'] = Seen['H'] = Seen['T'] = Seen['L'] = 0;
    this->Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        if (Moment.Step < 2)
            return;
        ++Checked;
        const std::vector<TTeachingLayer::TNamedLabel> Named = this->Layer().NamedLabels();
        for (const TTeachingLayer::TNamedLabel& Label : Named) {
            ++Labels;
            ++Seen[Label.Name];
            // A leader joins H to its point among the others; O stands
            // nearest itself even with one while step 2 drops the
            // perpendiculars about it.
            if ((!Label.Leader.empty() && !(Label.Name == 'O' && Moment.Step == 2)) || Label.Name == 'P')
                continue;
            std::vector<TPoint> Others;
            if (Label.Name == 'T' || Label.Name == 'L') {
                for (const TTeachingLayer::TNamedLabel& Tick : Named)
                    if (Tick.Name == Label.Name)
                        Others.push_back(Tick.Point);
            } else {
                Others = PointsOfKind(Label.Name, Moment, Lesson.ProjectionOf(Label.View));
            }
            const TRect& L = Label.Label;
            const auto From = [&](TPoint P) {
                return std::hypot(std::clamp(P.X, L.Left, L.Right - 1) - P.X,
                                  std::clamp(P.Y, L.Top, L.Bottom - 1) - P.Y);
            };
            const double Own = From(Label.Point);
            for (const TPoint Other : Others) {
                if (std::hypot(Other.X - Label.Point.X, Other.Y - Label.Point.Y) <= kSamePlacePixels)
                    continue;
                if (From(Other) + 1 < Own && Faults.size() < 16) {
                    std::ostringstream Out;
                    Out << "step " << Moment.Step << " frame " << Moment.Frame << " point " << Moment.Point
                        << " turn " << Moment.Turn << ": " << Label.Name
                        << (Label.View ? " oblique" : " face on") << (Label.Over ? " over the picture" : "")
                        << " at " << Label.Label.Left << "," << Label.Label.Top << " " << Label.Label.Width()
                        << "x" << Label.Label.Height() << " names " << Label.Point.X << "," << Label.Point.Y
                        << " (" << Own << " px) but stands nearer " << Other.X << "," << Other.Y << " ("
                        << From(Other) << " px)";
                    Faults.insert(Out.str());
                    break;
                }
            }
        }
    };
    RunLesson(Cosine(), 4, {1}, Large());
    EXPECT_GT(Checked, 3000);
    for (const auto& [Name, Count] : Seen)
        EXPECT_GT(Count, 0) << Name;
    for (const std::string& What : Faults)
        ADD_FAILURE() << What;
}

INSTANTIATE_TEST_SUITE_P(CurvesAndSizes, NamedLabelsTest,
                         ::testing::Values(TSizeCase{false, false}, TSizeCase{true, false},
                                           TSizeCase{false, true}, TSizeCase{true, true}),
                         [](const ::testing::TestParamInfo<TSizeCase>& Info) {
                             return std::string(Info.param.Cosine ? "Cosine" : "Sine") +
                                    (Info.param.Large ? "Large" : "Normal");
                         });

// The large labels: every label and the step's heading twice as large as at
// their own size (P and H tall enough to read from the back of a room on a
// projector), the heading inside the picture, wrapped where it would not
// fit; the ticks and the picture as they were.
TEST_F(TeachingLayerTest, LargeLabelsAreTwiceTheSizeAndTheHeadingFits)
{
    Layers.push_back(MakeLayer(1, false, false, true));
    int Checked = 0;
    Seen = [&](const TLessonMoment& Moment, const std::vector<TRect>&) {
        if (!Moment.Finished)
            return;
        ++Checked;
        const auto Normal = Layers[1]->NamedLabels();
        const auto Large = Layers[0]->NamedLabels();
        ASSERT_EQ(Normal.size(), Large.size()) << "step " << Moment.Step;
        for (std::size_t I = 0; I < Normal.size(); ++I) {
            EXPECT_EQ(Large[I].Label.Width(), 2 * Normal[I].Label.Width());
            EXPECT_EQ(Large[I].Label.Height(), 2 * Normal[I].Label.Height());
            if (Normal[I].Name == 'P' || Normal[I].Name == 'H') {
                const int Letter = Large[I].Label.Height() - 2 * kHalo * TTeachingLayer::kLargeScale;
                EXPECT_GE(Letter * kFullScreenScale, kScreenLetterPixels) << Normal[I].Name;
            }
        }
        // The heading: the lowest mark, as tall as two of its lines or more
        // when wrapped, never past the picture's edges.
        const auto Lowest = [](const std::vector<TRect>& Marks) {
            return *std::max_element(Marks.begin(), Marks.end(),
                                     [](const TRect& A, const TRect& B) { return A.Bottom < B.Bottom; });
        };
        const TRect NormalHeading = Lowest(Layers[1]->Marks());
        const TRect LargeHeading = Lowest(Layers[0]->Marks());
        EXPECT_GE(LargeHeading.Height(), 2 * NormalHeading.Height()) << "step " << Moment.Step;
        EXPECT_TRUE(LargeHeading.Intersected(LessonPicture().Rect()) == LargeHeading)
            << "step " << Moment.Step;
        if (LargeHeading.Width() < 2 * NormalHeading.Width()) {
            EXPECT_GT(LargeHeading.Height(), 3 * NormalHeading.Height()) << "wrapped, step " << Moment.Step;
        }
    };
    RunLesson(false, 4, {1});
    EXPECT_EQ(Checked, 4);
    // The ticks of the last step are the same pixels at both sizes.
    int Ticks = 0;
    for (int Y = 0; Y < LessonPicture().Height(); ++Y)
        for (int X = 0; X < LessonPicture().Width(); ++X) {
            const bool Normal = Layers[1]->Layer().Pixel(X, Y) == kTickInk;
            Ticks += Normal;
            ASSERT_EQ(Layers[0]->Layer().Pixel(X, Y) == kTickInk, Normal) << X << "," << Y;
        }
    EXPECT_GT(Ticks, 20);
}

// The window's and the page's labels: "Large" turned on or off while they
// are shown brings them at once to the layer a fresh one of that size draws
// for the moment last shown; turned on while they are hidden, they come
// large when shown; the lesson's picture is never touched.
TEST_F(TeachingLayerTest, TheOverlayTakesTheLargeChoiceAtOnce)
{
    TLabelsOverlay Labels(Image);
    Choose(1);
    Lesson.AttachOverlay(Labels);
    Press(1);
    Press(2);
    TLessonMoment Last;
    struct TListener : TLessonListener {
        TLessonMoment& Last;
        explicit TListener(TLessonMoment& Into) : Last(Into) {}
        void MomentShown(const TLessonMoment& Moment) override { Last = Moment; }
    } Listener(Last);
    Lesson.SetListener(&Listener);
    Press(3);
    Lesson.SetListener(nullptr);
    const auto FreshOfSize = [&](bool Large) {
        auto Fresh = MakeLayer(1, true, false, Large);
        static_cast<void>(Fresh->Show(Last, LessonPicture()));
        return Fresh;
    };
    for (const bool Large : {true, false, true}) {
        SCOPED_TRACE(Large);
        const TBitmap Picture = LessonPicture();
        Labels.SetLarge(Large);
        ASSERT_NE(Labels.Layer(), nullptr);
        EXPECT_EQ(Labels.Layer()->Large(), Large);
        EXPECT_EQ(Image.Overlay(), &Labels.Layer()->Layer());
        EXPECT_TRUE(FreshOfSize(Large)->Layer() == Labels.Layer()->Layer());
        EXPECT_TRUE(Picture == LessonPicture());
    }
    Lesson.DetachOverlay(Labels);
    EXPECT_EQ(Image.Overlay(), nullptr);
    Labels.SetLarge(false);
    EXPECT_EQ(Labels.Layer(), nullptr);
    Labels.SetLarge(true);
    Lesson.AttachOverlay(Labels);
    ASSERT_NE(Labels.Layer(), nullptr);
    EXPECT_TRUE(Labels.Layer()->Large());
    EXPECT_TRUE(FreshOfSize(true)->Layer() == Labels.Layer()->Layer());
    Lesson.DetachOverlay(Labels);
}

} // namespace
