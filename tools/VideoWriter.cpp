#include "VideoWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "ExportError.h"
#include "SoundTrack.h"

namespace {

// A key frame every few seconds, so that players can seek.
constexpr int kKeyFrameSeconds = 2;
// Quality for the constant-quality modes: high enough that one-pixel lines
// keep their colour, on a picture that hardly moves.
constexpr const char* kH264Quality = "18";
constexpr const char* kVp9Quality = "24";
// The padding is white, like the picture around it.
constexpr QRgb kPadColour = 0xFFFFFFFFu;

std::string AvError(int Code)
{
    char Text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Code, Text, sizeof Text);
    return Text;
}

int Even(int Value) { return Value + (Value & 1); }

// The encoders' memory for each pixel of the frame, with reference frames,
// look-ahead and threads, measured as the growth of the whole program's
// peak at 1024x1024 and 2048x2048. H.264 runs threads by the CPUs it may
// use, each with frames of its own: 39 to 48 bytes with one CPU, 242 to 269
// with fifteen. VP9 takes about 120 whatever the CPUs.
constexpr std::size_t kH264BytesPerPixel = 48;
constexpr std::size_t kH264BytesPerPixelAndCpu = 17;
constexpr std::size_t kVp9BytesPerPixel = 128;
// The address space H.264's threads take beyond that memory, their stacks
// and the allocator's arenas: 28 to 35 MiB a CPU, measured as the smallest
// address space limit under which a run succeeds.
constexpr std::size_t kH264AddressSpacePerCpu = 40u << 20;

// The CPUs the encoders may use, as they count them.
std::size_t EncoderCpus()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (::sched_getaffinity(0, sizeof Set, &Set) == 0 && CPU_COUNT(&Set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&Set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

std::string VideoSizeProblem(QSize PictureSize)
{
    const int Width = Even(PictureSize.width());
    const int Height = Even(PictureSize.height());
    // The answer is reported by the caller; the library would also print it.
    av_log_set_level(AV_LOG_QUIET);
    if (av_image_check_size(static_cast<unsigned>(Width), static_cast<unsigned>(Height), 0, nullptr) < 0)
        return "a video frame of " + std::to_string(Width) + "x" + std::to_string(Height) +
               " pixels is larger than the video encoders take";
    return {};
}

std::size_t VideoEncoderBytes(QSize PictureSize, const std::string& Name)
{
    const std::size_t Pixels = static_cast<std::size_t>(Even(PictureSize.width())) *
                               static_cast<std::size_t>(Even(PictureSize.height()));
    if (IsWebmName(Name))
        return Pixels * kVp9BytesPerPixel;
    return Pixels * (kH264BytesPerPixel + kH264BytesPerPixelAndCpu * EncoderCpus());
}

std::size_t VideoEncoderAddressSpace(const std::string& Name)
{
    return IsWebmName(Name) ? 0 : kH264AddressSpacePerCpu * EncoderCpus();
}

bool IsWebmName(const std::string& Name)
{
    std::string Lower = Name;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                   [](unsigned char C) { return std::tolower(C); });
    return Lower.ends_with(".webm");
}

struct TVideoWriter::TState {
    std::string Name;
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Scaler = nullptr;
    QImage Padded;
    long long NextPts = 0;
    bool HeaderWritten = false;
    bool Finished = false;
    int Fps = 1;
    // The sound track and its encoder: the samples rendered and not yet
    // encoded wait in Pending, interleaved.
    TSoundTrack* Sound = nullptr;
    AVCodecContext* AudioCodec = nullptr;
    AVStream* AudioStream = nullptr;
    AVFrame* AudioFrame = nullptr;
    std::vector<float> Pending;
    long long AudioPts = 0;

    [[noreturn]] void Fail(const std::string& What, int Code) const
    {
        throw TExportError(CannotWrite(Name, What + ": " + AvError(Code)));
    }

    // Gives the encoder one frame (or none, to drain it) and writes out
    // whatever packets it has ready.
    void Send(const AVFrame* Input) { SendTo(Codec, Stream, Input); }
    void SendTo(AVCodecContext* Encoder, AVStream* To, const AVFrame* Input)
    {
        int Result = avcodec_send_frame(Encoder, Input);
        if (Result < 0)
            Fail("encoding failed", Result);
        for (;;) {
            Result = avcodec_receive_packet(Encoder, Packet);
            if (Result == AVERROR(EAGAIN) || Result == AVERROR_EOF)
                return;
            if (Result < 0)
                Fail("encoding failed", Result);
            // Every frame lasts one sample. Said so, the container's length
            // counts the last frame too.
            if (Packet->duration == 0 && Encoder == Codec)
                Packet->duration = 1;
            av_packet_rescale_ts(Packet, Encoder->time_base, To->time_base);
            Packet->stream_index = To->index;
            Result = av_interleaved_write_frame(Format, Packet);
            if (Result < 0)
                Fail("writing failed", Result);
        }
    }

    void OpenSound(bool Webm);
    // Renders the sound up to sample Until and encodes every whole frame of
    // it; Last encodes the rest too, and drains the encoder.
    void SoundUntil(long long Until, bool Last);

    ~TState()
    {
        av_frame_free(&AudioFrame);
        avcodec_free_context(&AudioCodec);
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        if (Format) {
            if (Format->pb)
                avio_closep(&Format->pb);
            avformat_free_context(Format);
        }
    }
};

TVideoWriter::TVideoWriter(const std::string& Path, const std::string& Name, QSize PictureSize, int Fps,
                           TSoundTrack* Sound)
    : F(std::make_unique<TState>())
{
    F->Name = Name;
    F->Fps = Fps;
    F->Sound = Sound;
    // Failures come back as error codes and are reported as such; the
    // libraries' own chatter would only break up the progress bar.
    av_log_set_level(AV_LOG_QUIET);
    const bool Webm = IsWebmName(Name);
    const QSize Size(Even(PictureSize.width()), Even(PictureSize.height()));
    F->Padded = QImage(Size, QImage::Format_RGB32);
    if (F->Padded.isNull())
        throw TExportError(CannotWrite(Name, "no memory for a copy of the picture"));
    F->Padded.fill(kPadColour);

    // The file protocol named outright, so that no part of the name is taken
    // for another protocol; the name goes on as bytes.
    const std::string Url = "file:" + Path;
    int Result = avformat_alloc_output_context2(&F->Format, nullptr, Webm ? "webm" : "mp4", Url.c_str());
    if (Result < 0 || !F->Format)
        F->Fail("no muxer", Result);
    const char* EncoderName = Webm ? "libvpx-vp9" : "libx264";
    const AVCodec* Encoder = avcodec_find_encoder_by_name(EncoderName);
    if (!Encoder)
        throw TExportError(CannotWrite(Name, std::string("this FFmpeg has no ") + EncoderName + " encoder"));
    F->Stream = avformat_new_stream(F->Format, nullptr);
    F->Codec = avcodec_alloc_context3(Encoder);
    F->Frame = av_frame_alloc();
    F->Packet = av_packet_alloc();
    if (!F->Stream || !F->Codec || !F->Frame || !F->Packet)
        F->Fail("setting up the encoder", AVERROR(ENOMEM));

    AVCodecContext* C = F->Codec;
    C->width = Size.width();
    C->height = Size.height();
    C->pix_fmt = AV_PIX_FMT_YUV420P;
    C->time_base = AVRational{1, Fps};
    C->framerate = AVRational{Fps, 1};
    C->gop_size = Fps * kKeyFrameSeconds;
    C->color_range = AVCOL_RANGE_MPEG;
    C->colorspace = AVCOL_SPC_BT709;
    C->color_primaries = AVCOL_PRI_BT709;
    C->color_trc = AVCOL_TRC_BT709;
    if (F->Format->oformat->flags & AVFMT_GLOBALHEADER)
        C->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* Options = nullptr;
    if (Webm) {
        // Constant quality needs the bit rate at zero.
        C->bit_rate = 0;
        av_dict_set(&Options, "crf", kVp9Quality, 0);
        av_dict_set(&Options, "deadline", "realtime", 0);
        av_dict_set(&Options, "cpu-used", "8", 0);
        av_dict_set(&Options, "row-mt", "1", 0);
    } else {
        // Without B-frames every frame is shown as soon as it is decoded, so
        // that the file needs no shifted start, which players treat
        // differently.
        C->max_b_frames = 0;
        av_dict_set(&Options, "crf", kH264Quality, 0);
        av_dict_set(&Options, "preset", "veryfast", 0);
        av_dict_set(&Options, "tune", "animation", 0);
        av_dict_set(&Options, "profile", "high", 0);
    }
    Result = avcodec_open2(C, Encoder, &Options);
    av_dict_free(&Options);
    if (Result < 0)
        F->Fail(std::string("cannot open the ") + EncoderName + " encoder", Result);
    Result = avcodec_parameters_from_context(F->Stream->codecpar, C);
    if (Result < 0)
        F->Fail("setting up the stream", Result);
    F->Stream->time_base = C->time_base;
    if (Sound)
        F->OpenSound(Webm);

    Result = avio_open(&F->Format->pb, Url.c_str(), AVIO_FLAG_WRITE);
    if (Result < 0)
        F->Fail("cannot open", Result);
    AVDictionary* MuxOptions = nullptr;
    if (!Webm)
        // The index first, so that a browser can start playing at once.
        av_dict_set(&MuxOptions, "movflags", "+faststart", 0);
    Result = avformat_write_header(F->Format, &MuxOptions);
    av_dict_free(&MuxOptions);
    if (Result < 0)
        F->Fail("writing the header failed", Result);
    F->HeaderWritten = true;

    F->Frame->format = C->pix_fmt;
    F->Frame->width = C->width;
    F->Frame->height = C->height;
    Result = av_frame_get_buffer(F->Frame, 0);
    if (Result < 0)
        F->Fail("no memory for a frame", Result);

    // The picture's 32-bit pixels lie in memory as blue, green, red, unused.
    F->Scaler =
        sws_getContext(Size.width(), Size.height(), AV_PIX_FMT_BGR0, Size.width(), Size.height(),
                       AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!F->Scaler)
        F->Fail("no colour converter", AVERROR(ENOMEM));
    const int* Bt709 = sws_getCoefficients(SWS_CS_ITU709);
    constexpr int kFullRange = 1;
    constexpr int kLimitedRange = 0;
    constexpr int kNeutral = 1 << 16;
    sws_setColorspaceDetails(F->Scaler, Bt709, kFullRange, Bt709, kLimitedRange, 0, kNeutral, kNeutral);
}

TVideoWriter::~TVideoWriter() = default;

QSize TVideoWriter::FrameSize() const { return F->Padded.size(); }

long long TVideoWriter::FramesWritten() const { return F->NextPts; }

void TVideoWriter::AddSamples(const QImage& Picture, int Count, const QRegion& Changed)
{
    if (Count <= 0)
        return;
    CopyArea(Picture, F->Padded, Changed);
    const int Result = av_frame_make_writable(F->Frame);
    if (Result < 0)
        F->Fail("no memory for a frame", Result);
    const std::uint8_t* Source[] = {F->Padded.constBits()};
    const int SourceStride[] = {static_cast<int>(F->Padded.bytesPerLine())};
    sws_scale(F->Scaler, Source, SourceStride, 0, F->Padded.height(), F->Frame->data, F->Frame->linesize);
    // The same picture for each of its samples; an encoder spends next to
    // nothing on a frame that repeats the one before.
    for (int I = 0; I < Count; ++I) {
        F->Frame->pts = F->NextPts++;
        F->Send(F->Frame);
    }
    // The sound up to the picture before the last: the moments of the last
    // picture's time may still be coming.
    if (F->Sound && F->NextPts > 1)
        F->SoundUntil(F->Sound->SamplesOfFrames(F->NextPts - 1), false);
}

void TVideoWriter::Finish()
{
    if (F->Finished)
        return;
    // The sound as long as the pictures.
    if (F->Sound)
        F->SoundUntil(F->Sound->SamplesOfFrames(F->NextPts), true);
    F->Send(nullptr);
    int Result = av_write_trailer(F->Format);
    if (Result < 0)
        F->Fail("writing the end of the file failed", Result);
    // A failed write is kept in the I/O context rather than returned by
    // every call: ask it after the last flush and at the close.
    avio_flush(F->Format->pb);
    if (F->Format->pb->error < 0)
        F->Fail("writing failed", F->Format->pb->error);
    Result = avio_closep(&F->Format->pb);
    if (Result < 0)
        F->Fail("closing failed", Result);
    F->Finished = true;
}

void TVideoWriter::TState::OpenSound(bool Webm)
{
    // Opus for WebM, as browsers play it; AAC, FFmpeg's own encoder, for MP4.
    const AVCodec* Encoder = nullptr;
    for (const char* EncoderName :
         Webm ? std::vector<const char*>{"libopus", "libvorbis"} : std::vector<const char*>{"aac"})
        if ((Encoder = avcodec_find_encoder_by_name(EncoderName)))
            break;
    if (!Encoder)
        throw TExportError(CannotWrite(Name, std::string("this FFmpeg has no ") + (Webm ? "Opus" : "AAC") +
                                                 " encoder for the sound"));
    AudioStream = avformat_new_stream(Format, nullptr);
    AudioCodec = avcodec_alloc_context3(Encoder);
    AudioFrame = av_frame_alloc();
    if (!AudioStream || !AudioCodec || !AudioFrame)
        Fail("setting up the sound's encoder", AVERROR(ENOMEM));
    AVCodecContext* A = AudioCodec;
    // The encoder's own sample format: planar or interleaved floats, or
    // 16-bit samples.
    A->sample_fmt = Encoder->sample_fmts ? Encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* Offered = Encoder->sample_fmts; Offered && *Offered != AV_SAMPLE_FMT_NONE;
         ++Offered)
        if (*Offered == AV_SAMPLE_FMT_FLTP || *Offered == AV_SAMPLE_FMT_FLT) {
            A->sample_fmt = *Offered;
            break;
        }
    A->sample_rate = Sound->Rate();
    av_channel_layout_default(&A->ch_layout, 2);
    A->bit_rate = 128000;
    A->time_base = AVRational{1, A->sample_rate};
    if (Format->oformat->flags & AVFMT_GLOBALHEADER)
        A->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int Result = avcodec_open2(A, Encoder, nullptr);
    if (Result < 0)
        Fail(std::string("cannot open the ") + Encoder->name + " encoder", Result);
    Result = avcodec_parameters_from_context(AudioStream->codecpar, A);
    if (Result < 0)
        Fail("setting up the sound's stream", Result);
    AudioStream->time_base = A->time_base;
}

void TVideoWriter::TState::SoundUntil(long long Until, bool Last)
{
    const std::vector<float> More = Sound->RenderUntil(Until);
    Pending.insert(Pending.end(), More.begin(), More.end());
    const int FrameSize = AudioCodec->frame_size > 0 ? AudioCodec->frame_size : 1024;
    std::size_t Used = 0;
    while (Pending.size() - Used >= 2 * static_cast<std::size_t>(FrameSize) ||
           (Last && Pending.size() > Used)) {
        const int Count = static_cast<int>(std::min<std::size_t>(FrameSize, (Pending.size() - Used) / 2));
        // The encoders take a short frame only last, and some not at all:
        // one of full length with silence after the end.
        const bool Variable = AudioCodec->codec->capabilities &
                              (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME);
        const int Samples = Variable ? Count : FrameSize;
        av_frame_unref(AudioFrame);
        AudioFrame->format = AudioCodec->sample_fmt;
        AudioFrame->sample_rate = AudioCodec->sample_rate;
        AudioFrame->nb_samples = Samples;
        int Result = av_channel_layout_copy(&AudioFrame->ch_layout, &AudioCodec->ch_layout);
        if (Result >= 0)
            Result = av_frame_get_buffer(AudioFrame, 0);
        if (Result < 0)
            Fail("no memory for the sound", Result);
        const float* From = Pending.data() + Used;
        for (int I = 0; I < Samples; ++I) {
            const float L = I < Count ? From[2 * I] : 0.0f;
            const float R = I < Count ? From[2 * I + 1] : 0.0f;
            if (AudioCodec->sample_fmt == AV_SAMPLE_FMT_FLTP) {
                reinterpret_cast<float*>(AudioFrame->data[0])[I] = L;
                reinterpret_cast<float*>(AudioFrame->data[1])[I] = R;
            } else if (AudioCodec->sample_fmt == AV_SAMPLE_FMT_FLT) {
                reinterpret_cast<float*>(AudioFrame->data[0])[2 * I] = L;
                reinterpret_cast<float*>(AudioFrame->data[0])[2 * I + 1] = R;
            } else {
                const auto Short = [](float X) {
                    return static_cast<std::int16_t>(std::lround(std::clamp(X, -1.0f, 1.0f) * 32767.0f));
                };
                reinterpret_cast<std::int16_t*>(AudioFrame->data[0])[2 * I] = Short(L);
                reinterpret_cast<std::int16_t*>(AudioFrame->data[0])[2 * I + 1] = Short(R);
            }
        }
        AudioFrame->pts = AudioPts;
        AudioPts += Samples;
        Used += 2 * static_cast<std::size_t>(Count);
        SendTo(AudioCodec, AudioStream, AudioFrame);
    }
    Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(Used));
    if (Last)
        SendTo(AudioCodec, AudioStream, nullptr);
}
