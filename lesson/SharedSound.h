#pragma once

#include <functional>
#include <mutex>

#include "LessonSound.h"

// The lesson heard by an audio output that renders on a thread of its own
// (the window's): attached to the lesson in the sound's place, it tells the
// sound every moment under one lock, which Render and Silent take too.
// After each, OnHeard is told (outside the lock) whether there is now
// something to sound, so that a resting output can start again.
class TSharedSound : public TLessonOverlay {
public:
    explicit TSharedSound(TLessonSound& Sound) : FSound(Sound) {}

    void MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture) override
    {
        Told([&] { FSound.MomentDrawn(Moment, Picture); });
    }
    void Attached(const TLessonMoment& Moment, const TBitmap& Picture) override
    {
        Told([&] { FSound.Attached(Moment, Picture); });
    }
    void ThetaChanged(const TLessonMoment& Moment, const TBitmap& Picture) override
    {
        Told([&] { FSound.ThetaChanged(Moment, Picture); });
    }
    void Detached() override
    {
        Told([&] { FSound.Detached(); });
    }

    void Render(float* Stereo, int Frames)
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        FSound.Render(Stereo, Frames);
    }
    bool Silent() const
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        return FSound.Silent();
    }

    std::function<void(bool Sounds)> OnHeard;

private:
    template <typename TTell> void Told(TTell Tell)
    {
        bool Sounds = false;
        {
            const std::lock_guard<std::mutex> Hold(FLock);
            Tell();
            Sounds = !FSound.Silent();
        }
        if (OnHeard)
            OnHeard(Sounds);
    }

    TLessonSound& FSound;
    mutable std::mutex FLock;
};
