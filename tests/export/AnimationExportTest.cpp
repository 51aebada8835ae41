// The moving outputs: every repaint in --frames with its place on the
// lesson's timeline, and the GIF and the video as samples of that timeline.

#include <algorithm>
#include <cmath>
#include <map>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "ExportSupport.h"
#include "FramesWriter.h"

namespace {

// Small, so that thousands of frames are quickly written and read back.
constexpr QSize kSmallSize{240, 180};
constexpr long long kMicrosPerSecond = 1000000;
constexpr long long kRepaintMicros = 1000;
constexpr long long kTurnFrameMicros = 10000;
constexpr long long kFrameMicros = 100000;
// Every this many forced repaints the window's picture is kept for comparing.
constexpr int kKeepEvery = 61;

QString FramePath(const QString& Folder, int Number)
{
    return Folder + "/" + QString::fromStdString(TFramesWriter::FrameFileName(Number));
}

// One lesson, steps 1 to 4, exported once with every repaint and a GIF, and
// run once in the window for comparison.
class WholeLessonExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Folder = new QTemporaryDir;
        TExportOptions Options;
        Options.Size = kSmallSize;
        Options.FramesDir = Folder->filePath("frames").toStdString();
        Options.GifPath = Folder->filePath("lesson.gif").toStdString();
        Report = ExportHere(Options);
        Timeline = ReadTimeline(Folder->filePath("frames/timeline.csv"));
        Window = new TWindowRun(RunInWindow(false, kSmallSize, 4, kKeepEvery));
    }
    static void TearDownTestSuite()
    {
        delete Window;
        delete Folder;
    }

    // The rows of one step, in order.
    static std::vector<TTimelineRow> RowsOfStep(int Step)
    {
        std::vector<TTimelineRow> Rows;
        for (const TTimelineRow& Row : Timeline)
            if (Row.Step == Step)
                Rows.push_back(Row);
        return Rows;
    }

    static inline QTemporaryDir* Folder = nullptr;
    static inline TExportReport Report;
    static inline std::vector<TTimelineRow> Timeline;
    static inline TWindowRun* Window = nullptr;
};

TEST_F(WholeLessonExport, TimelineHasEveryRepaintOfEachStepAndTheWindowsPaintAfterIt)
{
    ASSERT_EQ(Window->RepaintsOfStep.size(), 4u);
    ASSERT_FALSE(Timeline.empty());
    for (int Step = 1; Step <= 4; ++Step)
        EXPECT_EQ(RowsOfStep(Step).size(), static_cast<std::size_t>(Window->RepaintsOfStep[Step - 1] + 1))
            << "step " << Step;
    // Numbered from 1 without gaps, in step order, one file each.
    for (std::size_t I = 0; I < Timeline.size(); ++I) {
        EXPECT_EQ(Timeline[I].Frame, static_cast<int>(I) + 1);
        if (I > 0) {
            EXPECT_GE(Timeline[I].Step, Timeline[I - 1].Step);
        }
    }
    EXPECT_EQ(static_cast<int>(Timeline.size()), Report.Frames);
    QStringList Expected{"timeline.csv"};
    for (const TTimelineRow& Row : Timeline)
        Expected << QString::fromStdString(TFramesWriter::FrameFileName(Row.Frame));
    Expected.sort();
    EXPECT_EQ(FilesIn(Folder->filePath("frames")), Expected);
}

TEST_F(WholeLessonExport, TimelineRunsAtTheStepsPaceWithAMillisecondPerRepaint)
{
    // Between one forced repaint of a step and the next: step 2 waits out
    // each 0.1 s frame; step 3's 46 repaints a point outlast its 0.01 s
    // frame, so only the repaints set its pace; step 4 repaints twice a
    // frame, a millisecond apart, and waits out the rest of the 0.1 s.
    struct TPace {
        int Step;
        std::vector<long long> Gaps;
    };
    const TPace Paces[] = {
        {2, {kFrameMicros}},
        {3, {kRepaintMicros}},
        {4, {kRepaintMicros, kFrameMicros - kRepaintMicros}},
    };
    ASSERT_FALSE(Timeline.empty());
    EXPECT_EQ(Timeline.front().Micros, 0);
    for (const TPace& Pace : Paces) {
        const std::vector<TTimelineRow> Rows = RowsOfStep(Pace.Step);
        ASSERT_GT(Rows.size(), 2u);
        // The last row is the window's paint once the step has returned.
        for (std::size_t I = 1; I + 1 < Rows.size(); ++I) {
            const long long Expected = Pace.Gaps[(I - 1) % Pace.Gaps.size()];
            EXPECT_NEAR(Rows[I].Micros - Rows[I - 1].Micros, Expected, 1)
                << "step " << Pace.Step << " row " << I;
        }
    }
    // Step 3 takes its 91 points at 46 repaints each, not at its 0.01 s frames.
    const std::vector<TTimelineRow> Turning = RowsOfStep(3);
    EXPECT_GT(Turning.back().Micros - Turning.front().Micros, 91 * kTurnFrameMicros * 4);
    for (std::size_t I = 1; I < Timeline.size(); ++I)
        EXPECT_GT(Timeline[I].Micros, Timeline[I - 1].Micros) << "frame " << Timeline[I].Frame;
}

TEST_F(WholeLessonExport, FramesAreTheWindowsPicturesAtEachRepaint)
{
    ASSERT_FALSE(Window->Kept.empty());
    std::map<int, int> FirstFrameOfStep;
    for (const TTimelineRow& Row : Timeline)
        FirstFrameOfStep.try_emplace(Row.Step, Row.Frame);
    for (const TWindowRun::TKept& Kept : Window->Kept) {
        const int Number = FirstFrameOfStep[Kept.Step] + Kept.Index;
        EXPECT_TRUE(ReadPicture(FramePath(Folder->filePath("frames"), Number)) == Kept.Picture)
            << "frame " << Number << ", step " << Kept.Step << " repaint " << Kept.Index;
    }
    // The window's own paint after each step shows what the step left.
    for (int Step = 1; Step <= 4; ++Step) {
        const int Last = RowsOfStep(Step).back().Frame;
        EXPECT_TRUE(ReadPicture(FramePath(Folder->filePath("frames"), Last)) ==
                    Window->PictureAfterStep[Step - 1])
            << "step " << Step;
    }
}

// The samples at Fps before Micros of lesson time: sample k falls before
// when k / Fps seconds is earlier.
long long SamplesBefore(long long Micros, int Fps) { return (Micros * Fps + kMicrosPerSecond - 1) / kMicrosPerSecond; }

// What a GIF sampled from the timeline at Fps, resting Hold seconds after
// each step, must hold: sample k shows the last frame at or before k / Fps
// seconds, once the rests of the steps before that frame are taken off;
// runs of samples showing the same picture make one GIF frame; its delay is
// the run's end minus its start, each rounded to hundredths.
void ExpectGifFollowsTimeline(const QString& GifPath, const QString& FramesFolder, int Fps, double Hold)
{
    const std::vector<TTimelineRow> Rows = ReadTimeline(FramesFolder + "/timeline.csv");
    ASSERT_FALSE(Rows.empty());
    const long long HoldSamples = std::llround(Hold * Fps);
    // Where each frame comes, in samples.
    std::vector<long long> Starts;
    for (const TTimelineRow& Row : Rows)
        Starts.push_back(SamplesBefore(Row.Micros, Fps) + (Row.Step - 1) * HoldSamples);
    // The lesson ends with the window's last paint, which takes its
    // millisecond like every repaint, and the last rest.
    const long long TotalSamples =
        SamplesBefore(Rows.back().Micros + kRepaintMicros, Fps) + Rows.back().Step * HoldSamples;

    struct TRun {
        int Frame;
        long long First;
        long long Count;
    };
    std::vector<TRun> Runs;
    std::size_t Shown = 0;
    for (long long K = 0; K < TotalSamples; ++K) {
        while (Shown + 1 < Rows.size() && Starts[Shown + 1] <= K)
            ++Shown;
        if (!Runs.empty() && Runs.back().Frame == Rows[Shown].Frame)
            ++Runs.back().Count;
        else
            Runs.push_back({Rows[Shown].Frame, K, 1});
    }

    // Pictures that repeat the one before add to its time.
    std::vector<std::pair<QImage, TRun>> Expected;
    for (const TRun& Run : Runs) {
        QImage Picture = ReadPicture(FramePath(FramesFolder, Run.Frame));
        if (!Expected.empty() && Expected.back().first == Picture)
            Expected.back().second.Count += Run.Count;
        else
            Expected.emplace_back(std::move(Picture), Run);
    }

    const TDecodedGif Gif = DecodeGif(GifPath);
    ASSERT_EQ(Gif.Error, "");
    EXPECT_TRUE(Gif.Loops);
    ASSERT_EQ(Gif.Frames.size(), Expected.size());
    const auto Centiseconds = [Fps](long long Sample) { return std::llround(Sample * 100.0 / Fps); };
    long long TotalCs = 0;
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        const TRun& Run = Expected[I].second;
        EXPECT_EQ(Gif.Frames[I].DelayCs, Centiseconds(Run.First + Run.Count) - Centiseconds(Run.First))
            << "GIF frame " << I << " (timeline frame " << Run.Frame << ")";
        EXPECT_TRUE(Gif.Frames[I].Picture == Expected[I].first)
            << "GIF frame " << I << " is not timeline frame " << Run.Frame;
        TotalCs += Gif.Frames[I].DelayCs;
    }
    EXPECT_EQ(TotalCs, Centiseconds(TotalSamples));
}

TEST_F(WholeLessonExport, GifShowsTheTimelineSampledAt50Fps)
{
    ExpectGifFollowsTimeline(Folder->filePath("lesson.gif"), Folder->filePath("frames"),
                             TExportOptions::kDefaultFps, TExportOptions::kDefaultHoldSeconds);
    // Each frame after the first stores just the rectangle around the
    // pixels in which it differs from the frame before.
    const TDecodedGif Gif = DecodeGif(Folder->filePath("lesson.gif"));
    ASSERT_GT(Gif.Frames.size(), 1u);
    EXPECT_EQ(Gif.Frames[0].Area, QRect(QPoint(0, 0), kSmallSize));
    for (std::size_t I = 1; I < Gif.Frames.size(); ++I) {
        QRect Differs;
        for (int Y = 0; Y < kSmallSize.height(); ++Y)
            for (int X = 0; X < kSmallSize.width(); ++X)
                if (Gif.Frames[I].Picture.pixel(X, Y) != Gif.Frames[I - 1].Picture.pixel(X, Y))
                    Differs |= QRect(X, Y, 1, 1);
        EXPECT_EQ(Gif.Frames[I].Area, Differs) << "frame " << I;
    }
}

TEST(GifExport, DelaysRoundWhereEachFrameStartsAtRatesThatDoNotDivideASecond)
{
    constexpr int kOddFps = 30;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Size = kSmallSize;
    Options.Steps = 2;
    Options.Fps = kOddFps;
    Options.FramesDir = Folder.filePath("frames").toStdString();
    Options.GifPath = Folder.filePath("lesson.gif").toStdString();
    ExportHere(Options);
    ExpectGifFollowsTimeline(Folder.filePath("lesson.gif"), Folder.filePath("frames"), kOddFps,
                             TExportOptions::kDefaultHoldSeconds);
}

// The facts of a video file as FFmpeg's libraries read them back.
struct TVideoFacts {
    AVCodecID Codec = AV_CODEC_ID_NONE;
    int Width = 0;
    int Height = 0;
    int PixelFormat = -1;
    AVRational FrameRate{0, 1};
    long long Frames = 0;
    // Luma of the padding column and of the picture's white, from the last frame.
    int PaddingLuma = -1;
    std::string Error;
};

TVideoFacts ReadVideo(const QString& Path)
{
    TVideoFacts Facts;
    AVFormatContext* Format = nullptr;
    if (avformat_open_input(&Format, QFile::encodeName(Path).constData(), nullptr, nullptr) < 0) {
        Facts.Error = "cannot open";
        return Facts;
    }
    avformat_find_stream_info(Format, nullptr);
    const int Index = av_find_best_stream(Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (Index < 0) {
        Facts.Error = "no video stream";
        avformat_close_input(&Format);
        return Facts;
    }
    const AVStream* Stream = Format->streams[Index];
    Facts.Codec = Stream->codecpar->codec_id;
    Facts.FrameRate = Stream->avg_frame_rate;
    AVCodecContext* Decoder = avcodec_alloc_context3(avcodec_find_decoder(Facts.Codec));
    avcodec_parameters_to_context(Decoder, Stream->codecpar);
    avcodec_open2(Decoder, avcodec_find_decoder(Facts.Codec), nullptr);
    AVPacket* Packet = av_packet_alloc();
    AVFrame* Frame = av_frame_alloc();
    const auto Drain = [&] {
        while (avcodec_receive_frame(Decoder, Frame) == 0) {
            ++Facts.Frames;
            Facts.Width = Frame->width;
            Facts.Height = Frame->height;
            Facts.PixelFormat = Frame->format;
            Facts.PaddingLuma = Frame->data[0][Frame->linesize[0] * (Frame->height / 2) + Frame->width - 1];
        }
    };
    while (av_read_frame(Format, Packet) >= 0) {
        if (Packet->stream_index == Index) {
            avcodec_send_packet(Decoder, Packet);
            Drain();
        }
        av_packet_unref(Packet);
    }
    avcodec_send_packet(Decoder, nullptr);
    Drain();
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    avcodec_free_context(&Decoder);
    avformat_close_input(&Format);
    return Facts;
}

// Each step's last picture stays on for the hold before the next step
// starts, so that a slide can be talked over step by step; the GIF and the
// video keep the same timeline.
class RestTest : public ::testing::TestWithParam<double> {};

TEST_P(RestTest, HoldsThePictureEachStepLeaves)
{
    constexpr int kFps = 25;
    constexpr int kCentisecondsPerSecond = 100;
    const double Hold = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Size = kSmallSize;
    Options.Fps = kFps;
    Options.HoldSeconds = Hold;
    Options.FramesDir = Folder.filePath("frames").toStdString();
    Options.GifPath = Folder.filePath("lesson.gif").toStdString();
    Options.VideoPath = Folder.filePath("lesson.mp4").toStdString();
    const TExportReport Report = ExportHere(Options);
    ExpectGifFollowsTimeline(Folder.filePath("lesson.gif"), Folder.filePath("frames"), kFps, Hold);

    // The picture each step leaves is a GIF frame of its own, the hold long
    // at least (step 1's, a picture no repaint shows, included).
    const std::vector<TTimelineRow> Rows = ReadTimeline(Folder.filePath("frames/timeline.csv"));
    const TDecodedGif Gif = DecodeGif(Folder.filePath("lesson.gif"));
    ASSERT_EQ(Gif.Error, "");
    for (int Step = 1; Step <= 4; ++Step) {
        int Last = 0;
        for (const TTimelineRow& Row : Rows)
            if (Row.Step == Step)
                Last = Row.Frame;
        const QImage Left = ReadPicture(FramePath(Folder.filePath("frames"), Last));
        const auto Shown = std::find_if(Gif.Frames.begin(), Gif.Frames.end(),
                                        [&](const TGifFrame& Frame) { return Frame.Picture == Left; });
        ASSERT_NE(Shown, Gif.Frames.end()) << "step " << Step;
        EXPECT_GE(Shown->DelayCs, std::lround(Hold * kCentisecondsPerSecond)) << "step " << Step;
    }
    // The video: the lesson's samples and a rest for each step.
    const long long Expected = SamplesBefore(Report.LessonMicros, kFps) + 4 * std::llround(Hold * kFps);
    EXPECT_EQ(Report.Samples, Expected);
    EXPECT_EQ(ReadVideo(Folder.filePath("lesson.mp4")).Frames, Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, RestTest, ::testing::Values(0.5, 3.0), [](const ::testing::TestParamInfo<double>& Info) {
        return "Hold" +
               QString::number(Info.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString() + "s";
    });


struct TVideoCase {
    const char* Name;
    AVCodecID Codec;
};

class VideoExportTest : public ::testing::TestWithParam<TVideoCase> {};

TEST_P(VideoExportTest, HoldsEverySampleAtEvenSidesPaddedWithWhite)
{
    constexpr int kFps = 25;
    // Both sides odd: each gets one more row or column.
    constexpr QSize kOddSize{241, 181};
    constexpr int kLimitedWhite = 235;
    constexpr int kLumaTolerance = 6;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Size = kOddSize;
    Options.Steps = 2;
    Options.Fps = kFps;
    Options.VideoPath = Folder.filePath(GetParam().Name).toStdString();
    const TExportReport Report = ExportHere(Options);

    const TVideoFacts Facts = ReadVideo(Folder.filePath(GetParam().Name));
    ASSERT_EQ(Facts.Error, "");
    EXPECT_EQ(Facts.Codec, GetParam().Codec);
    EXPECT_EQ(Facts.Width, kOddSize.width() + 1);
    EXPECT_EQ(Facts.Height, kOddSize.height() + 1);
    EXPECT_EQ(Facts.PixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(av_q2d(Facts.FrameRate), kFps);
    EXPECT_EQ(Facts.Frames, Report.Samples);
    EXPECT_NEAR(Facts.PaddingLuma, kLimitedWhite, kLumaTolerance);
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TVideoCase& Case, std::ostream* Out)
{
    *Out << (Case.Codec == AV_CODEC_ID_H264 ? "H264Mp4" : "Vp9Webm");
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoExportTest,
                         ::testing::Values(TVideoCase{"lesson.mp4", AV_CODEC_ID_H264},
                                           TVideoCase{"lesson.webm", AV_CODEC_ID_VP9}),
                         ::testing::PrintToStringParamName());

// --speed 1/2 and 1/4: the same pictures, every time on the timeline (and so
// every frame of the GIF and the video) two or four times as late, the
// rests after the steps as long as at the lesson's own speed.
class SpeedTest : public ::testing::TestWithParam<int> {};

TEST_P(SpeedTest, MultipliesEveryFrameTimeAndKeepsThePictures)
{
    constexpr int kFps = 25;
    constexpr double kHold = 0.5;
    const int Slowdown = GetParam();
    const auto Export = [&](const QTemporaryDir& Folder, int Factor) {
        TExportOptions Options;
        Options.Size = kSmallSize;
        Options.Fps = kFps;
        Options.HoldSeconds = kHold;
        Options.Slowdown = Factor;
        Options.FramesDir = Folder.filePath("frames").toStdString();
        Options.GifPath = Folder.filePath("lesson.gif").toStdString();
        Options.VideoPath = Folder.filePath("lesson.mp4").toStdString();
        return ExportHere(Options);
    };
    QTemporaryDir Own;
    QTemporaryDir Slow;
    ASSERT_TRUE(Own.isValid() && Slow.isValid());
    const TExportReport OwnReport = Export(Own, 1);
    const TExportReport SlowReport = Export(Slow, Slowdown);

    const std::vector<TTimelineRow> OwnRows = ReadTimeline(Own.filePath("frames/timeline.csv"));
    const std::vector<TTimelineRow> SlowRows = ReadTimeline(Slow.filePath("frames/timeline.csv"));
    ASSERT_EQ(SlowRows.size(), OwnRows.size());
    for (std::size_t I = 0; I < OwnRows.size(); ++I) {
        EXPECT_EQ(SlowRows[I].Step, OwnRows[I].Step);
        EXPECT_NEAR(SlowRows[I].Micros, Slowdown * OwnRows[I].Micros, Slowdown) << "frame " << I + 1;
    }
    EXPECT_NEAR(SlowReport.LessonMicros, Slowdown * OwnReport.LessonMicros, Slowdown);
    for (std::size_t I = 0; I < OwnRows.size(); I += kKeepEvery)
        EXPECT_EQ(ReadPicture(FramePath(Slow.filePath("frames"), SlowRows[I].Frame)),
                  ReadPicture(FramePath(Own.filePath("frames"), OwnRows[I].Frame)))
            << "frame " << I + 1;
    EXPECT_EQ(ReadPicture(FramePath(Slow.filePath("frames"), SlowRows.back().Frame)),
              ReadPicture(FramePath(Own.filePath("frames"), OwnRows.back().Frame)));

    ExpectGifFollowsTimeline(Slow.filePath("lesson.gif"), Slow.filePath("frames"), kFps, kHold);
    const long long Expected = SamplesBefore(SlowReport.LessonMicros, kFps) + 4 * std::llround(kHold * kFps);
    EXPECT_EQ(SlowReport.Samples, Expected);
    EXPECT_EQ(ReadVideo(Slow.filePath("lesson.mp4")).Frames, Expected);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& Info) {
                             return "Speed1Over" + std::to_string(Info.param);
                         });

} // namespace
