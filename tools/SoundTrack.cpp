/*
 * Turns the lesson's moments into stereo samples on the exported timeline, and packs samples into
 * the bytes of a WAV file. Each moment goes to FMoments at a time that includes the rests of the
 * steps finished before it. RenderUntil then takes the samples from FTrace, going forward only, so
 * a moment has to be reported before the sound at its time is rendered.
 */
#include "SoundTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kMicrosPerSecond = 1e6;

void PutLittle(std::string& Bytes, std::uint32_t Value, int Count)
{
    for (int I = 0; I < Count; ++I)
        Bytes.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
}

} // namespace

// The hold is rounded to whole video samples: 0.5 s at 25 a second is 12.5, held as 13.
TSoundTrack::TSoundTrack(int Fps, double HoldSeconds)
    : FMoments(FTrace), FFps(Fps), FHoldSamples(std::llround(HoldSeconds * Fps))
{
}

double TSoundTrack::SecondsAt(long long Micros) const
{
    return static_cast<double>(Micros) / kMicrosPerSecond + static_cast<double>(FRestSamples) / FFps;
}

void TSoundTrack::FrameShown(const TBitmap&, const TTimelineFrame& Frame, const std::vector<TRect>&)
{
    FMoments.MomentShown(SecondsAt(Frame.Micros), Frame.Moment);
}

void TSoundTrack::StepFinished(int, long long EndMicros)
{
    // The rest comes after the step's end: later moments that much later.
    FMoments.Quiet(SecondsAt(EndMicros));
    FRestSamples += FHoldSamples;
}

void TSoundTrack::LessonFinished(long long EndMicros)
{
    // The last rest is counted because StepFinished has already added it to FRestSamples.
    FEndSamples = std::llround(SecondsAt(EndMicros) * Rate());
}

long long TSoundTrack::SamplesOfFrames(long long Frames) const
{
    // Rounded up, so the sound is never shorter than the pictures: at rate 44100 and 24 pictures a
    // second, one picture takes 1838 samples, not 1837.5.
    return Frames * Rate() / FFps + (Frames * Rate() % FFps != 0 ? 1 : 0);
}

std::vector<float> TSoundTrack::RenderUntil(long long Until)
{
    // An Until already passed gives a count of zero and an empty result.
    const long long Count = std::max(0LL, Until - FTrace.Rendered());
    std::vector<float> Stereo(static_cast<std::size_t>(2 * Count));
    FTrace.Render(Stereo.data(), static_cast<int>(Count));
    if (FKeep)
        FKept.insert(FKept.end(), Stereo.begin(), Stereo.end());
    return Stereo;
}

std::string WavBytes(const std::vector<float>& Stereo, int Rate)
{
    constexpr int kChannels = 2;
    constexpr int kBytesPerSample = 2;
    const auto DataBytes = static_cast<std::uint32_t>(Stereo.size() * kBytesPerSample);
    std::string Bytes;
    Bytes.reserve(44 + DataBytes);
    Bytes += "RIFF";
    // The size leaves out the 8 bytes up to its own end: 44 of header less 8 is 36.
    PutLittle(Bytes, 36 + DataBytes, 4);
    Bytes += "WAVEfmt ";
    PutLittle(Bytes, 16, 4);
    PutLittle(Bytes, 1, 2); // PCM
    PutLittle(Bytes, kChannels, 2);
    PutLittle(Bytes, static_cast<std::uint32_t>(Rate), 4);
    PutLittle(Bytes, static_cast<std::uint32_t>(Rate * kChannels * kBytesPerSample), 4);
    PutLittle(Bytes, kChannels * kBytesPerSample, 2);
    PutLittle(Bytes, 8 * kBytesPerSample, 2);
    Bytes += "data";
    PutLittle(Bytes, DataBytes, 4);
    for (const float Sample : Stereo) {
        const long Value = std::lround(std::clamp(Sample, -1.0f, 1.0f) * 32767.0f);
        // Through 16 bits first, so that a negative sample keeps its two's complement: -1 is
        // written as FF FF.
        PutLittle(Bytes,
                  static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(Value))),
                  2);
    }
    return Bytes;
}
