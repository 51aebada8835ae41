// The teaching layer: labels drawn over magnified copies of the lesson's
// pictures, never into them, standing where the lesson's geometry puts what
// they name; and the magnified, labelled animation within a GIF's palette.

#include <cmath>
#include <cstring>
#include <numbers>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AngleText.h"
#include "BitmapImage.h"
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
// exported picture is the lesson's picture magnified wherever the layer
// shows nothing, that the layer's marks show as the layer has them, and
// that every pixel that changed lies in the areas handed on as changed.
class TLayerChecker : public TFrameSink {
public:
    TLayerChecker(const TLessonRecorder& Recorder, const TTeachingLayer& Layer, int Zoom, int Every)
        : FRecorder(Recorder), FLayer(Layer), FZoom(Zoom), FEvery(Every)
    {
    }
    void FrameShown(const TBitmap& Exported, const TTimelineFrame& Frame,
                    const std::vector<TRect>& Changed) override
    {
        const QImage Picture = ImageOver(Exported);
        // What a sink keeps by copying only what each frame says changed.
        if (FKept.isNull())
            FKept = Picture.copy();
        CopyArea(Picture, FKept, RegionOf(Changed));
        // Where labels come and go, at every frame.
        for (const TRect& Mark : FLayer.Marks()) {
            const QRect R = QRectOf(Mark).intersected(Picture.rect());
            for (int Y = R.top(); Y <= R.bottom(); ++Y)
                ASSERT_EQ(std::memcmp(FKept.constScanLine(Y) + R.left() * 4,
                                      Picture.constScanLine(Y) + R.left() * 4,
                                      static_cast<std::size_t>(R.width()) * 4),
                          0)
                    << "frame " << Frame.Number << ": a label changed outside what it says changed";
        }
        if (Frame.Number % FEvery == 0 || Frame.Moment.Finished) {
            Check(Exported, Frame.Number);
            EXPECT_EQ(FKept, Picture) << "frame " << Frame.Number << ": a change outside what it says changed";
            FKept = Picture.copy();
        }
    }
    int Checked = 0;

private:
    void Check(const TBitmap& Shown, int Number)
    {
        ++Checked;
        const QImage Expected = Magnified(ImageOver(FRecorder.Picture()), FZoom);
        const TBitmap& Layer = FLayer.Layer();
        ASSERT_EQ(Shown.Width(), Expected.width());
        ASSERT_EQ(Shown.Height(), Expected.height());
        long long Outside = 0;
        long long Unlike = 0;
        long long Labelled = 0;
        for (int Y = 0; Y < Shown.Height(); ++Y) {
            const auto* E = reinterpret_cast<const QRgb*>(Expected.constScanLine(Y));
            for (int X = 0; X < Shown.Width(); ++X) {
                const TPixel S = Shown.Pixel(X, Y);
                const TPixel L = Layer.Pixel(X, Y);
                if (L >> 24 == 0) {
                    Outside += S != E[X];
                } else {
                    Unlike += S != L;
                    Labelled += S != E[X];
                }
            }
        }
        EXPECT_EQ(Outside, 0) << "frame " << Number << ": pixels changed where the layer shows nothing";
        EXPECT_EQ(Unlike, 0) << "frame " << Number << ": the layer's marks do not show as it has them";
        EXPECT_GT(Labelled, 0) << "frame " << Number << ": no label shows";
    }

    const TLessonRecorder& FRecorder;
    const TTeachingLayer& FLayer;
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
    TTeachingLayer Layer({kSize.width(), kSize.height()}, Recorder.Views(), Case.Zoom, Case.Cosine, Case.Radians,
                         Recorder.StepTexts());
    TTeachingFrames Frames(kSize, Case.Zoom, &Layer);
    TLayerChecker Checker(Recorder, Layer, Case.Zoom, kCheckEvery);
    Recorder.AddSink(&Frames);
    Frames.AddSink(&Checker);
    Recorder.Run(4);
    EXPECT_GT(Checker.Checked, 4);
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TLayerCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << "Zoom" << Case.Zoom << (Case.Radians ? "Rad" : "Deg");
}

INSTANTIATE_TEST_SUITE_P(Cases, TeachingLayerTest,
                         ::testing::Values(TLayerCase{false, 1, false}, TLayerCase{true, 2, false},
                                           TLayerCase{false, 3, true}),
                         ::testing::PrintToStringParamName());

// The exported picture after the last step, with labels, magnified Zoom
// times, and the lesson's own picture and views.
struct TLabelledEnd {
    QImage Exported;
    QImage Lesson;
    TProjection Upper;
};

TLabelledEnd LabelledEnd(bool Cosine, int Zoom)
{
    TLessonRecorder Recorder(Cosine, kSize, kRepaintMs);
    TTeachingLayer Layer({kSize.width(), kSize.height()}, Recorder.Views(), Zoom, Cosine, false,
                         Recorder.StepTexts());
    TTeachingFrames Frames(kSize, Zoom, &Layer);
    Recorder.AddSink(&Frames);
    Recorder.Run(4);
    return {ImageOver(Frames.Picture()).copy(), ImageOver(Recorder.Picture()).copy(), Recorder.Views()[1]};
}

TEST(TeachingLayer, TicksOfZeroPiAndTwoPiHangFromTheFeetTheLessonDraws)
{
    constexpr int kZoom = 2;
    constexpr QRgb kTickInk = 0xFF000000u;
    // A tick reaches 3 pixels above and below its foot, one pixel wide.
    constexpr int kTickReach = 3;
    for (const bool Cosine : {false, true}) {
        const TLabelledEnd End = LabelledEnd(Cosine, kZoom);
        // With the cosine the points 0, 45 and 90 carry segments of height
        // 1, -1 and 1; with the sine, of height 0.
        for (const int Point : {0, 45, 90}) {
            const TPoint Foot = End.Upper.Project(FinalFoot(Point));
            SCOPED_TRACE(std::string(Cosine ? "cos" : "sin") + " point " + std::to_string(Point));
            // The lesson draws the foot there, as the end of the segment
            // (the sine's base line leaves out its last pixel).
            if (Cosine) {
                EXPECT_NE(End.Lesson.pixel(Foot.X, Foot.Y), 0xFFFFFFFFu);
            }
            for (int Dy = -kTickReach; Dy <= kTickReach; ++Dy)
                for (int I = 0; I < kZoom; ++I)
                    for (int J = 0; J < kZoom; ++J)
                        EXPECT_EQ(End.Exported.pixel(Foot.X * kZoom + I, (Foot.Y + Dy) * kZoom + J), kTickInk)
                            << Dy;
        }
    }
}

TEST(TeachingLayer, ReadsAnglesInDegreesOrAsFractionsOfPi)
{
    struct TCase {
        int Degrees;
        const char* InDegrees;
        const char* InRadians;
    };
    for (const TCase& Case : {TCase{0, "0°", "0"}, TCase{4, "4°", "π/45"}, TCase{30, "30°", "π/6"},
                              TCase{120, "120°", "2π/3"}, TCase{135, "135°", "3π/4"}, TCase{180, "180°", "π"},
                              TCase{240, "240°", "4π/3"}, TCase{268, "268°", "67π/45"},
                              TCase{330, "330°", "11π/6"}, TCase{360, "360°", "2π"}}) {
        EXPECT_EQ(AngleText(TDegrees{Case.Degrees}, false), Case.InDegrees);
        EXPECT_EQ(AngleText(TDegrees{Case.Degrees}, true), Case.InRadians);
        // A lesson point, 4 degrees apart, reads as its degrees do.
        if (Case.Degrees % 4 == 0) {
            EXPECT_EQ(AngleText(Case.Degrees / 4, false), Case.InDegrees);
            EXPECT_EQ(AngleText(Case.Degrees / 4, true), Case.InRadians);
        }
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

INSTANTIATE_TEST_SUITE_P(
    Holds, LabelledGifTest, ::testing::Values(0.0, 5.5), [](const ::testing::TestParamInfo<double>& Info) {
        return "Hold" +
               QString::number(Info.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString() + "s";
    });

} // namespace
