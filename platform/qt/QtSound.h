#pragma once

#include <functional>
#include <memory>

// When the output may rest: once what it has rendered has been silent for
// longer than the sound server's buffer holds (so that all it still has to
// play is silence) and for RestSeconds more, nothing is lost by no longer
// feeding it. Told every stretch rendered, on the audio thread.
class TSoundRest {
public:
    TSoundRest(int Rate, double BufferSeconds, double RestSeconds);
    // Frames were rendered, all of them silence or not; true once the output
    // may rest.
    bool Rendered(int Frames, bool Silent);
    // The output rests or starts again: the silence is counted anew.
    void Reset() { FSilentFrames = 0; }

private:
    long long FRestFrames;
    long long FSilentFrames = 0;
};

// The window's sound through PulseAudio's client library (libpulse, the one
// Qt Multimedia itself plays through on Linux): a stream of stereo float
// samples at Rate, which the library's own thread renders with Render each
// time the sound server asks for more. A short buffer keeps the sound close
// to the picture, and the window's thread is not woken for it at all.
// Render is called on that other thread: what it reads must be shared under
// a lock (see TSharedSound). Silent, when given, tells whether all there is
// to render now is silence; after a while of it the stream rests (the server
// asks for nothing), until Wake is called with something to sound.
//
// Nothing of the library is made until the sound is first turned on; with
// no sound server, or one that will not take the stream, the window stays
// silent and says nothing.
class TQtSoundOutput {
public:
    // The sound server's buffer for the stream, and how much of it is asked
    // for at a time, in seconds of sound. A sound told meanwhile leaves the
    // buffer after at most the buffer's length; each request wakes the
    // library's thread once.
    static constexpr double kBufferSeconds = 0.024;
    static constexpr double kRequestSeconds = 0.012;
    // How long the stream goes on with silence before it rests.
    static constexpr double kRestSeconds = 1.0;

    TQtSoundOutput(int Rate, std::function<void(float* Stereo, int Frames)> Render,
                   std::function<bool()> Silent = {});
    ~TQtSoundOutput();
    TQtSoundOutput(const TQtSoundOutput&) = delete;
    TQtSoundOutput& operator=(const TQtSoundOutput&) = delete;

    void SetOn(bool On);
    bool On() const { return FOn; }
    // The stream plays: sound on, and a server found that took it.
    bool Playing() const;
    // The stream rests in a long silence.
    bool Resting() const;
    // There is something to sound: a resting stream starts again. Cheap when
    // it does not rest; called on the window's thread.
    void Wake();
    // Told on the audio thread each time samples are written: how many, and
    // how many of the server's buffer were still to play then (for measuring
    // how soon the sound follows the picture).
    std::function<void(int Frames, long long QueuedFrames)> OnPulled;

    struct TState;

private:
    std::unique_ptr<TState> F;
    bool FOn = false;
};

// The window's sound output playing a sound shared under a lock (one with
// Render, Silent and OnHeard, as TSharedSound): each sound it is told wakes
// the output from its rest. Made after the shared sound and gone before it,
// it leaves the sound telling no one.
template <typename TShared> class TSharedSoundOutput {
public:
    TSharedSoundOutput(TShared& Shared, int Rate)
        : Output(
              Rate, [&Shared](float* Stereo, int Frames) { Shared.Render(Stereo, Frames); },
              [&Shared] { return Shared.Silent(); }),
          FShared(Shared)
    {
        FShared.OnHeard = [this](bool Sounds) {
            if (Sounds)
                Output.Wake();
        };
    }
    ~TSharedSoundOutput() { FShared.OnHeard = nullptr; }
    TSharedSoundOutput(const TSharedSoundOutput&) = delete;
    TSharedSoundOutput& operator=(const TSharedSoundOutput&) = delete;

    TQtSoundOutput Output;

private:
    TShared& FShared;
};
