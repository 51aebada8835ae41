// The teaching layer: labels drawn over magnified copies of the lesson's
// pictures, never into them, standing where the lesson's geometry puts what
// they name; and the magnified, labelled animation within a GIF's palette.

#include <cmath>
#include <cstring>
#include <numbers>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportSupport.h"
#include "FrameSampler.h"
#include "LessonRecorder.h"
#include "TeachingFrames.h"
#include "TeachingLayer.h"
#include "Views.h"

namespace {

constexpr QSize kSize = TExportOptions::kDesignSize;
constexpr double kRepaintMs = 1.0;
// Half the design size: magnified twice, as large as the window's picture.
constexpr QSize kSmallSize{414, 330};

// Each pixel of Picture as a Zoom x Zoom block.
QImage Magnified(const QImage& Picture, int Zoom)
{
    QImage Result(Picture.size() * Zoom, QImage::Format_RGB32);
    for (int Y = 0; Y < Result.height(); ++Y) {
        const auto* From = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y / Zoom));
        auto* To = reinterpret_cast<QRgb*>(Result.scanLine(Y));
        for (int X = 0; X < Result.width(); ++X)
            To[X] = From[X / Zoom];
    }
    return Result;
}

// Checks, at every Every-th frame and at the end of each step, that the
// exported picture is the window's picture magnified wherever the layer has
// no mark of its own, that the marks show, and that every pixel that changed
// lies in the area handed on as changed.
class TLayerChecker : public TFrameSink {
public:
    TLayerChecker(const TLessonRecorder& Recorder, const TTeachingFrames& Frames, int Zoom, int Every)
        : FRecorder(Recorder), FFrames(Frames), FZoom(Zoom), FEvery(Every)
    {
    }
    void FrameShown(const QImage& Picture, const TTimelineFrame& Frame, const QRegion& Changed) override
    {
        // What a sink keeps by copying only what each frame says changed.
        if (FKept.isNull())
            FKept = Picture.copy();
        CopyArea(Picture, FKept, Changed);
        // Where labels come and go, at every frame.
        for (const TMark& Mark : FFrames.Marks()) {
            const QRect R = Mark.Rect().intersected(Picture.rect());
            for (int Y = R.top(); Y <= R.bottom(); ++Y)
                ASSERT_EQ(std::memcmp(FKept.constScanLine(Y) + R.left() * 4,
                                      Picture.constScanLine(Y) + R.left() * 4,
                                      static_cast<std::size_t>(R.width()) * 4),
                          0)
                    << "frame " << Frame.Number << ": a label changed outside what it says changed";
        }
        if (Frame.Number % FEvery == 0 || Frame.AfterStep) {
            Check(Frame.Number);
            EXPECT_EQ(FKept, Picture)
                << "frame " << Frame.Number << ": a change outside what it says changed";
            FKept = Picture.copy();
        }
    }
    int Checked = 0;

private:
    void Check(int Number)
    {
        ++Checked;
        const QImage Expected = Magnified(FRecorder.Picture(), FZoom);
        const QImage& Shown = FFrames.Picture();
        ASSERT_EQ(Shown.size(), Expected.size());
        std::vector<bool> Marked(static_cast<std::size_t>(Shown.width()) * Shown.height(), false);
        for (const TMark& Mark : FFrames.Marks())
            for (const QRect& R : Mark.Sprite->Covered(Mark.TopLeft).intersected(Shown.rect()))
                for (int Y = R.top(); Y <= R.bottom(); ++Y)
                    for (int X = R.left(); X <= R.right(); ++X)
                        Marked[static_cast<std::size_t>(Y) * Shown.width() + X] = true;
        long long Outside = 0;
        long long Labelled = 0;
        for (int Y = 0; Y < Shown.height(); ++Y) {
            const auto* S = reinterpret_cast<const QRgb*>(Shown.constScanLine(Y));
            const auto* E = reinterpret_cast<const QRgb*>(Expected.constScanLine(Y));
            for (int X = 0; X < Shown.width(); ++X) {
                if (Marked[static_cast<std::size_t>(Y) * Shown.width() + X])
                    Labelled += S[X] != E[X];
                else
                    Outside += S[X] != E[X];
            }
        }
        EXPECT_EQ(Outside, 0) << "frame " << Number << ": pixels changed outside the layer's marks";
        EXPECT_GT(Labelled, 0) << "frame " << Number << ": no label shows";
    }

    const TLessonRecorder& FRecorder;
    const TTeachingFrames& FFrames;
    int FZoom;
    int FEvery;
    QImage FKept;
};

struct TLayerCase {
    bool Cosine;
    int Zoom;
    bool Radians;
};

class TeachingLayerTest : public ::testing::TestWithParam<TLayerCase> {};

TEST_P(TeachingLayerTest, ChangesNothingOutsideItsOwnMarks)
{
    constexpr int kCheckEvery = 97;
    const TLayerCase& Case = GetParam();
    TLessonRecorder Recorder(Case.Cosine, kSize, kRepaintMs);
    TTeachingLayer Layer(kSize, Recorder.PixelOrigin(), Case.Zoom, Case.Cosine, Case.Radians,
                         StepTexts(Recorder));
    TTeachingFrames Frames(kSize, Case.Zoom, &Layer);
    TLayerChecker Checker(Recorder, Frames, Case.Zoom, kCheckEvery);
    Recorder.AddSink(&Frames);
    Frames.AddSink(&Checker);
    Recorder.Run(4);
    EXPECT_GT(Checker.Checked, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, TeachingLayerTest,
                         ::testing::Values(TLayerCase{false, 1, false}, TLayerCase{true, 2, false},
                                           TLayerCase{false, 3, true}),
                         [](const ::testing::TestParamInfo<TLayerCase>& Info) {
                             return std::string(Info.param.Cosine ? "Cos" : "Sin") + "Zoom" +
                                    std::to_string(Info.param.Zoom) + (Info.param.Radians ? "Rad" : "Deg");
                         });

// The pixel at the end of the red segment standing in column X near Near in
// the upper half of Picture: the end nearer to Near, where the segment meets
// the base line. Returns (-1, -1) when no segment stands there.
QPoint SegmentFoot(const QImage& Picture, QPoint Near)
{
    constexpr int kSearch = 3;
    // Long enough to be a segment of height 1 (100 pixels), though another
    // line may cross it.
    constexpr int kLongSegment = 30;
    const auto Red = [&](int X, int Y) {
        const QRgb P = Picture.pixel(X, Y);
        return qRed(P) > 200 && qGreen(P) < 60 && qBlue(P) < 60;
    };
    for (int X = Near.x() - kSearch; X <= Near.x() + kSearch; ++X) {
        int Y = Near.y() - kSearch;
        while (Y <= Near.y() + kSearch && !Red(X, Y))
            ++Y;
        if (Y > Near.y() + kSearch)
            continue;
        int Top = Y;
        while (Top > 0 && Red(X, Top - 1))
            --Top;
        int Bottom = Y;
        while (Bottom + 1 < Picture.height() / 2 && Red(X, Bottom + 1))
            ++Bottom;
        if (Bottom - Top + 1 < kLongSegment)
            continue;
        return std::abs(Top - Near.y()) < std::abs(Bottom - Near.y()) ? QPoint(X, Top) : QPoint(X, Bottom);
    }
    return {-1, -1};
}

TEST(TeachingLayer, TicksOfZeroPiAndTwoPiStandOnTheUnrolledFeetOfTheirPoints)
{
    constexpr int kZoom = 2;
    // With the cosine, the points 0, 45 and 90 carry segments of height 1,
    // -1 and 1, whose feet show in the picture.
    TLessonRecorder Recorder(true, kSize, kRepaintMs);
    TTeachingLayer Layer(kSize, Recorder.PixelOrigin(), kZoom, true, false, StepTexts(Recorder));
    TTeachingFrames Frames(kSize, kZoom, &Layer);
    Recorder.AddSink(&Frames);
    Recorder.Run(4);
    for (const int Point : {0, 45, 90}) {
        const QPointF Tick = Layer.TickCentre(LessonAngle(Point)) / kZoom;
        const QPoint Foot = SegmentFoot(Recorder.Picture(), Tick.toPoint());
        ASSERT_NE(Foot, QPoint(-1, -1))
            << "no segment near the tick of point " << Point << " at " << Tick.x() << "," << Tick.y();
        EXPECT_LE(std::abs(Tick.x() - (Foot.x() + 0.5)), 1.0) << "point " << Point;
        EXPECT_LE(std::abs(Tick.y() - (Foot.y() + 0.5)), 1.0) << "point " << Point;
        // The tick is drawn there, over the magnified picture.
        const QPoint At = (Tick * kZoom).toPoint();
        EXPECT_EQ(Frames.Picture().pixel(At.x(), At.y() - kZoom), 0xFF000000u) << "point " << Point;
    }
}

TEST(TeachingLayer, ReadsAnglesInDegreesOrAsFractionsOfPi)
{
    struct TCase {
        int Point;
        const char* Degrees;
        const char* Radians;
    };
    for (const TCase& Case : {TCase{0, "0°", "0"}, TCase{1, "4°", "π/45"}, TCase{30, "120°", "2π/3"},
                              TCase{45, "180°", "π"}, TCase{60, "240°", "4π/3"}, TCase{90, "360°", "2π"}}) {
        EXPECT_EQ(TTeachingLayer::AngleText(Case.Point, false), QString::fromUtf8(Case.Degrees));
        EXPECT_EQ(TTeachingLayer::AngleText(Case.Point, true), QString::fromUtf8(Case.Radians));
    }
}

TEST(TeachingExport, MagnifiedPictureIsTheWindowsPixelForPixel)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Steps = 3;
    Options.PngPath = Folder.filePath("plain.png").toStdString();
    ExportHere(Options);
    Options.Zoom = 3;
    Options.PngPath = Folder.filePath("zoomed.png").toStdString();
    ExportHere(Options);
    const QImage Zoomed = ReadPicture(Folder.filePath("zoomed.png"));
    EXPECT_EQ(Zoomed, Magnified(ReadPicture(Folder.filePath("plain.png")), 3));
}

TEST(TeachingExport, OptionsAreOffUntilAskedFor)
{
    const TParsedCommandLine Plain = ParseExportCommandLine({"--png", "a.png"});
    ASSERT_TRUE(Plain.Options) << Plain.Error;
    EXPECT_FALSE(Plain.Options->Labels);
    EXPECT_EQ(Plain.Options->Zoom, 1);
    EXPECT_EQ(Plain.Options->HoldSeconds, 2.0);
    EXPECT_FALSE(Plain.Options->AngleInRadians);

    const TParsedCommandLine Asked =
        ParseExportCommandLine({"--labels", "--zoom", "4", "--hold=0.5", "--angle", "rad", "--gif", "a.gif"});
    ASSERT_TRUE(Asked.Options) << Asked.Error;
    EXPECT_TRUE(Asked.Options->Labels);
    EXPECT_EQ(Asked.Options->ZoomedSize(), QSize(3312, 2628));
    EXPECT_EQ(Asked.Options->HoldSeconds, 0.5);
    EXPECT_TRUE(Asked.Options->AngleInRadians);
}

class LabelledGifTest : public ::testing::TestWithParam<double> {};

TEST_P(LabelledGifTest, KeepsToThePaletteEndsOnThePngAndRestsForTheHold)
{
    constexpr int kZoom = 2;
    constexpr int kFps = 50;
    constexpr int kCentisecondsPerSecond = 100;
    const double Hold = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Size = kSmallSize;
    Options.Labels = true;
    Options.Zoom = kZoom;
    Options.HoldSeconds = Hold;
    Options.GifPath = Folder.filePath("lesson.gif").toStdString();
    Options.PngPath = Folder.filePath("after.png").toStdString();
    const TExportReport Report = ExportHere(Options);
    EXPECT_LE(Report.GifColours, 255);

    const TDecodedGif Gif = DecodeGif(Folder.filePath("lesson.gif"));
    ASSERT_TRUE(Gif.Error.empty()) << Gif.Error;
    EXPECT_EQ(Gif.Size, kSmallSize * kZoom);
    ASSERT_FALSE(Gif.Frames.empty());
    EXPECT_EQ(Gif.Frames.back().Picture, ReadPicture(Folder.filePath("after.png")));
    // The last picture stays from the lesson's end for the hold, and for one
    // sample at least.
    const int HoldCs =
        std::max(static_cast<int>(std::lround(Hold * kCentisecondsPerSecond)), kCentisecondsPerSecond / kFps);
    EXPECT_GE(Gif.Frames.back().DelayCs, HoldCs);
    EXPECT_LE(Gif.Frames.back().DelayCs, HoldCs + 2 * kCentisecondsPerSecond / kFps);
}

INSTANTIATE_TEST_SUITE_P(Holds, LabelledGifTest, ::testing::Values(0.0, 5.5));

} // namespace
