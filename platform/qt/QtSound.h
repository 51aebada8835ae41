#pragma once

#include <functional>
#include <memory>

// The window's sound through Qt Multimedia: a stream of stereo float samples
// at Rate, rendered by Render and written into the audio device's buffer by
// the window's loop every few milliseconds, with a short buffer so that the
// sound keeps close to the picture. Nothing of Qt
// Multimedia is made until the sound is first turned on; with no audio
// device, or one that will not open, the window stays silent and says
// nothing.
class TQtSoundOutput {
public:
    // The buffer the device is asked for, in seconds of sound.
    static constexpr double kBufferSeconds = 0.02;

    TQtSoundOutput(int Rate, std::function<void(float* Stereo, int Frames)> Render);
    ~TQtSoundOutput();
    TQtSoundOutput(const TQtSoundOutput&) = delete;
    TQtSoundOutput& operator=(const TQtSoundOutput&) = delete;

    void SetOn(bool On);
    bool On() const { return FOn; }
    // The device plays: sound on, and an output found that opened.
    bool Playing() const;
    // Told each time samples are written to the device: how many, and how
    // many of its buffer were still to play then (for measuring how soon the
    // sound follows the picture).
    std::function<void(int Frames, long long QueuedFrames)> OnPulled;

private:
    void TopUp();

    struct TState;
    std::unique_ptr<TState> F;
    bool FOn = false;
};
