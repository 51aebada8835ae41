// The lesson's sound in the exports: the video's sound track and the WAV
// file, listened to after decoding.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "ExportSupport.h"
#include "FrameSampler.h"
#include "SoundProbe.h"
#include "SoundTrace.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kFps = 25;
constexpr double kHold = 0.5;
constexpr int kRate = TSoundTrace::kRate;

struct TMediaFacts {
    std::string Error;
    AVCodecID AudioCodec = AV_CODEC_ID_NONE;
    long long VideoFrames = 0;
    int AudioRate = 0;
    int AudioChannels = 0;
    // The decoded sound, left and right added.
    std::vector<float> Mono;
};

// Decodes every video frame (counting them) and the whole sound track.
TMediaFacts ReadMedia(const QString& Path)
{
    TMediaFacts Facts;
    AVFormatContext* Format = nullptr;
    if (avformat_open_input(&Format, QFile::encodeName(Path).constData(), nullptr, nullptr) < 0) {
        Facts.Error = "cannot open";
        return Facts;
    }
    avformat_find_stream_info(Format, nullptr);
    const int Video = av_find_best_stream(Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int Audio = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (Video < 0 || Audio < 0) {
        Facts.Error = Audio < 0 ? "no audio stream" : "no video stream";
        avformat_close_input(&Format);
        return Facts;
    }
    AVCodecContext* Decoders[2] = {};
    for (const int I : {0, 1}) {
        const AVStream* Stream = Format->streams[I == 0 ? Video : Audio];
        const AVCodec* Codec = avcodec_find_decoder(Stream->codecpar->codec_id);
        Decoders[I] = avcodec_alloc_context3(Codec);
        avcodec_parameters_to_context(Decoders[I], Stream->codecpar);
        avcodec_open2(Decoders[I], Codec, nullptr);
    }
    Facts.AudioCodec = Format->streams[Audio]->codecpar->codec_id;
    Facts.AudioRate = Format->streams[Audio]->codecpar->sample_rate;
    Facts.AudioChannels = Format->streams[Audio]->codecpar->ch_layout.nb_channels;
    AVPacket* Packet = av_packet_alloc();
    AVFrame* Frame = av_frame_alloc();
    const auto Drain = [&](int I) {
        while (avcodec_receive_frame(Decoders[I], Frame) == 0) {
            if (I == 0) {
                ++Facts.VideoFrames;
                continue;
            }
            for (int S = 0; S < Frame->nb_samples; ++S) {
                float Sum = 0;
                for (int C = 0; C < Frame->ch_layout.nb_channels; ++C) {
                    if (Frame->format == AV_SAMPLE_FMT_FLTP)
                        Sum += reinterpret_cast<const float*>(Frame->data[C])[S];
                    else if (Frame->format == AV_SAMPLE_FMT_FLT)
                        Sum += reinterpret_cast<const float*>(
                            Frame->data[0])[S * Frame->ch_layout.nb_channels + C];
                    else if (Frame->format == AV_SAMPLE_FMT_S16)
                        Sum += reinterpret_cast<const std::int16_t*>(
                                   Frame->data[0])[S * Frame->ch_layout.nb_channels + C] /
                               32768.0f;
                }
                Facts.Mono.push_back(Sum);
            }
        }
    };
    while (av_read_frame(Format, Packet) >= 0) {
        const int I = Packet->stream_index == Video ? 0 : Packet->stream_index == Audio ? 1 : -1;
        if (I >= 0) {
            avcodec_send_packet(Decoders[I], Packet);
            Drain(I);
        }
        av_packet_unref(Packet);
    }
    for (const int I : {0, 1}) {
        avcodec_send_packet(Decoders[I], nullptr);
        Drain(I);
        avcodec_free_context(&Decoders[I]);
    }
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    avformat_close_input(&Format);
    return Facts;
}

// A WAV file's samples, left and right, as 16-bit PCM gives them.
struct TWav {
    int Rate = 0;
    int Channels = 0;
    std::vector<float> Stereo;
};

TWav ReadWav(const std::string& Bytes)
{
    TWav Wav;
    const auto Little = [&](std::size_t At, int Count) {
        std::uint32_t Value = 0;
        for (int I = Count - 1; I >= 0; --I)
            Value = (Value << 8) | static_cast<unsigned char>(Bytes[At + static_cast<std::size_t>(I)]);
        return Value;
    };
    if (Bytes.size() < 44 || Bytes.substr(0, 4) != "RIFF" || Bytes.substr(8, 8) != "WAVEfmt " ||
        Bytes.substr(36, 4) != "data" || Little(20, 2) != 1 || Little(34, 2) != 16)
        return Wav;
    Wav.Channels = static_cast<int>(Little(22, 2));
    Wav.Rate = static_cast<int>(Little(24, 4));
    const std::size_t Data = Little(40, 4);
    if (Data + 44 != Bytes.size())
        return {};
    for (std::size_t At = 44; At + 1 < Bytes.size(); At += 2)
        Wav.Stereo.push_back(static_cast<std::int16_t>(Little(At, 2)) / 32768.0f);
    return Wav;
}

// Where each of step 2's points is heard: the timeline's times of the
// step's pictures, after step 1's rest.
std::vector<double> Step2Seconds(const QString& Timeline)
{
    std::vector<double> Seconds;
    for (const TTimelineRow& Row : ReadTimeline(Timeline))
        if (Row.Step == 2)
            Seconds.push_back(static_cast<double>(Row.Micros) / 1e6 + kHold);
    return Seconds;
}

struct TSoundCase {
    const char* Name;
    AVCodecID Codec;
    // 1, 2 or 4: the lesson at 1 x, ½ x or ¼ x.
    int Slowdown;
};

class VideoSoundTest : public ::testing::TestWithParam<TSoundCase> {};

// A small picture's lesson to step Steps, with short rests.
TExportOptions SmallLesson(int Steps)
{
    TExportOptions Options;
    Options.Size = {120, 90};
    Options.Steps = Steps;
    Options.Fps = kFps;
    Options.HoldSeconds = kHold;
    return Options;
}

} // namespace

// The video carries the sound as a track of its own as long as the
// pictures, and its pitch follows the curve: at a few of P's points the
// strongest frequency is the pitch of sin θ there; the WAV file written
// beside it holds the same sound. At ½ x and ¼ x the points come two or
// four times as far apart, and the pitch of each holds as long as its
// picture: heard late in the slowed frame, it is still that point's.
TEST_P(VideoSoundTest, TrackAsLongAsTheVideoWithThePitchOfTheCurve)
{
    const int Slowdown = GetParam().Slowdown;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options = SmallLesson(2);
    Options.Slowdown = Slowdown;
    Options.VideoPath = Folder.filePath(GetParam().Name).toStdString();
    Options.Sound = true;
    Options.WavPath = Folder.filePath("lesson.wav").toStdString();
    Options.FramesDir = Folder.filePath("frames").toStdString();
    const TExportReport Report = ExportHere(Options);

    const TMediaFacts Facts = ReadMedia(Folder.filePath(GetParam().Name));
    ASSERT_EQ(Facts.Error, "");
    EXPECT_EQ(Facts.AudioCodec, GetParam().Codec);
    EXPECT_EQ(Facts.AudioRate, kRate);
    EXPECT_EQ(Facts.AudioChannels, 2);
    EXPECT_EQ(Facts.VideoFrames, Report.Samples);
    const double VideoSeconds = static_cast<double>(Facts.VideoFrames) / kFps;
    const double AudioSeconds = static_cast<double>(Facts.Mono.size()) / kRate;
    // Within an encoder's frame (AAC's 1024 samples, Opus's 960).
    EXPECT_NEAR(AudioSeconds, VideoSeconds, 0.025);

    const TWav Wav = ReadWav(ReadBytes(Folder.filePath("lesson.wav").toStdString()));
    ASSERT_EQ(Wav.Rate, kRate);
    ASSERT_EQ(Wav.Channels, 2);
    EXPECT_EQ(static_cast<long long>(Wav.Stereo.size() / 2), (Report.Samples * kRate + kFps - 1) / kFps);
    const std::vector<float> WavMono = SoundProbe::Mono(Wav.Stereo);

    const std::vector<double> Points = Step2Seconds(Folder.filePath("frames/timeline.csv"));
    ASSERT_GE(Points.size(), static_cast<std::size_t>(kPointCount));
    for (const int Point : {5, 22, 45, 60, 67, 80}) {
        const double Theta = LessonAngle(Point);
        const double Expected = TSoundTrace::PitchOf(std::sin(Theta));
        const double Shown = Points[static_cast<std::size_t>(Point)];
        // Each point's picture lasts its 0.1 s Slowdown times over.
        EXPECT_NEAR(Shown - Points[0], 0.1 * Point * Slowdown, 0.002 * Slowdown) << "point " << Point;
        // Heard late in the frame, its window ending before the next point:
        // slowed, past the time at which the frame at 1 x has ended.
        const double Late = 0.1 * Slowdown - 0.06;
        const auto At = static_cast<std::size_t>(std::llround((Shown + Late) * kRate));
        EXPECT_NEAR(SoundProbe::Pitch(Facts.Mono, At, 2048, kRate), Expected, Expected * 0.015)
            << "point " << Point;
        EXPECT_NEAR(SoundProbe::Pitch(WavMono, At, 2048, kRate), Expected, Expected * 0.01)
            << "point " << Point;
    }
    // Silent in step 1's rest, before step 2 starts.
    double Loudest = 0;
    for (std::size_t I = static_cast<std::size_t>(0.1 * kRate); I < static_cast<std::size_t>(0.4 * kRate);
         ++I)
        Loudest = std::max(Loudest, static_cast<double>(std::abs(WavMono[I])));
    EXPECT_EQ(Loudest, 0);
}

std::string SoundCaseName(const ::testing::TestParamInfo<TSoundCase>& Info)
{
    const std::string Format = Info.param.Codec == AV_CODEC_ID_AAC ? "AacMp4" : "OpusWebm";
    return Format + (Info.param.Slowdown == 1 ? "At1x" : Info.param.Slowdown == 2 ? "AtHalf" : "AtQuarter");
}

INSTANTIATE_TEST_SUITE_P(FormatsAndSpeeds, VideoSoundTest,
                         ::testing::Values(TSoundCase{"lesson.mp4", AV_CODEC_ID_AAC, 1},
                                           TSoundCase{"lesson.webm", AV_CODEC_ID_OPUS, 1},
                                           TSoundCase{"lesson.mp4", AV_CODEC_ID_AAC, 2},
                                           TSoundCase{"lesson.webm", AV_CODEC_ID_OPUS, 2},
                                           TSoundCase{"lesson.mp4", AV_CODEC_ID_AAC, 4},
                                           TSoundCase{"lesson.webm", AV_CODEC_ID_OPUS, 4}),
                         SoundCaseName);

// With every option at its default the video has no sound track, as before.
TEST(VideoSound, NoneUnlessAsked)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options = SmallLesson(1);
    Options.VideoPath = Folder.filePath("lesson.mp4").toStdString();
    ExportHere(Options);
    EXPECT_EQ(ReadMedia(Folder.filePath("lesson.mp4")).Error, "no audio stream");
}

// --wav alone: as long as the lesson and its rests, at ¼ x with the lesson
// four times as long and the rests as they are.
class WavExport : public ::testing::TestWithParam<int> {};

TEST_P(WavExport, AloneAsLongAsTheLessonAndItsRests)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options = SmallLesson(2);
    Options.Slowdown = GetParam();
    Options.WavPath = Folder.filePath("a.wav").toStdString();
    const TExportReport Report = ExportHere(Options);
    const TWav Wav = ReadWav(ReadBytes(Options.WavPath));
    ASSERT_EQ(Wav.Rate, kRate);
    const double Seconds = static_cast<double>(Wav.Stereo.size() / 2) / kRate;
    // The rests as the video counts them, in its whole samples.
    const double Rest = static_cast<double>(std::llround(kHold * kFps)) / kFps;
    EXPECT_NEAR(Seconds, static_cast<double>(Report.LessonMicros) / 1e6 + 2 * Rest, 1e-3);
    // Step 2 alone lasts 90 frames of 0.1 s, Slowdown times over.
    EXPECT_GT(Seconds, 9.0 * GetParam() + 2 * kHold);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WavExport, ::testing::Values(1, 4));

// --sound and --wav are refused as the other outputs are: before any work,
// on one line, with nothing left behind.
struct TRefusedCase {
    const char* Name;
    QStringList Args;
    int Exit;
    const char* Problem;
};

class RefusedSoundTest : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedSoundTest, SaysWhyAndLeavesNothing)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    ASSERT_TRUE(QDir(Folder.path()).mkdir("folder.wav"));
    const TProgramRun Run = RunProgram(GetParam().Args, Folder.path());
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, GetParam().Exit) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.contains(QString::fromUtf8(GetParam().Problem))) << Run.Err.toStdString();
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"folder.wav"});
    EXPECT_TRUE(QDir(Folder.filePath("folder.wav")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSoundTest,
    ::testing::Values(
        TRefusedCase{"SoundWithoutVideo", {"--sound", "--png", "a.png"}, kExitUsage, "--sound: "},
        TRefusedCase{"WavNameEmpty", {"--wav", ""}, kExitUsage, "--wav: the file name is empty"},
        TRefusedCase{"WavIsAFolder",
                     {"--steps", "1", "--wav", "folder.wav"},
                     kExitFailed,
                     "cannot write folder.wav: it is a folder"},
        TRefusedCase{
            "WavInNoFolder", {"--steps", "1", "--wav", "none/a.wav"}, kExitFailed, "cannot write none/a.wav"},
        TRefusedCase{"WavAndVideoTheSameFile",
                     {"--steps", "1", "--video", "a.mp4", "--sound", "--wav", "./a.mp4"},
                     kExitUsage,
                     "same file"}),
    [](const ::testing::TestParamInfo<TRefusedCase>& Info) { return Info.param.Name; });
