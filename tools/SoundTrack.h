#pragma once

#include <string>
#include <vector>

#include "LessonRecorder.h"
#include "SoundTrace.h"

// The lesson's sound on the exported timeline: it hears every moment the
// lesson reports at its time, with the rests after the steps that the video
// holds (as TFrameSampler counts them, in whole samples of Fps), so that the
// sound stays with the pictures. The video's writer and the WAV file take the
// same samples.
class TSoundTrack : public TFrameSink {
public:
    TSoundTrack(int Fps, double HoldSeconds);

    void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                    const std::vector<TRect>& Changed) override;
    void StepFinished(int Step, long long EndMicros) override;
    void LessonFinished(long long EndMicros) override;

    int Rate() const { return FTrace.Rate(); }
    // Keeps every sample rendered, for the WAV file.
    void KeepAll() { FKeep = true; }
    const std::vector<float>& Kept() const { return FKept; }
    // The stereo samples from the last one rendered up to sample Until
    // (none when it is rendered already), interleaved left and right.
    std::vector<float> RenderUntil(long long Until);
    long long Rendered() const { return FTrace.Rendered(); }
    // Samples at Rate as long as Frames samples of the video at Fps.
    long long SamplesOfFrames(long long Frames) const;
    // Samples from the start to the end of the lesson and its last rest.
    long long LessonSamples() const { return FEndSamples; }

private:
    double SecondsAt(long long Micros) const;

    TSoundTrace FTrace;
    TMomentSound FMoments;
    int FFps;
    long long FHoldSamples;
    long long FRestSamples = 0;
    long long FEndSamples = 0;
    bool FKeep = false;
    std::vector<float> FKept;
};

// A WAV file of Stereo (interleaved, ±1 full scale) at Rate: 16-bit PCM.
std::string WavBytes(const std::vector<float>& Stereo, int Rate);
