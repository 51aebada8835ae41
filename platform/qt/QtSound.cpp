#include "QtSound.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

TSoundRest::TSoundRest(int Rate, double BufferSeconds, double RestSeconds)
    : FRestFrames(static_cast<long long>((BufferSeconds + RestSeconds) * Rate))
{
}

bool TSoundRest::Rendered(int Frames, bool Silent)
{
    FSilentFrames = Silent ? FSilentFrames + Frames : 0;
    return FSilentFrames >= FRestFrames;
}

namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);

void Unref(pa_operation* Operation)
{
    if (Operation)
        pa_operation_unref(Operation);
}

} // namespace

struct TQtSoundOutput::TState {
    TQtSoundOutput* Owner = nullptr;
    int Rate = 0;
    std::function<void(float*, int)> Render;
    std::function<bool()> Silent;
    bool Tried = false;
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr;
    std::size_t BufferBytes = 0;
    // Stopped by the window (sound off), or resting in a long silence: the
    // server asks for nothing. Both are set on either thread.
    std::atomic<bool> Stopped{true};
    std::atomic<bool> Rests{false};
    TSoundRest Rest{48000, kBufferSeconds, kRestSeconds};

    bool Connect();
    void Disconnect();
    void Feed(std::size_t Bytes);
    void Cork(bool Corked);
};

namespace {

void ContextChanged(pa_context*, void* Loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(Loop), 0);
}

void StreamChanged(pa_stream*, void* Loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(Loop), 0);
}

void StreamWants(pa_stream*, std::size_t Bytes, void* State)
{
    static_cast<TQtSoundOutput::TState*>(State)->Feed(Bytes);
}

} // namespace

// On the library's thread, with its lock held: the server asks for Bytes
// more. They are rendered now, straight into the library's memory, so that
// what the window shows meanwhile sounds behind at most the buffer's length.
void TQtSoundOutput::TState::Feed(std::size_t Bytes)
{
    if (Stopped || Rests)
        return;
    const long long Queued = static_cast<long long>(BufferBytes > Bytes ? BufferBytes - Bytes : 0) /
                             static_cast<long long>(kFrameBytes);
    int Written = 0;
    bool Silence = true;
    while (Bytes >= kFrameBytes) {
        void* Into = nullptr;
        std::size_t Room = Bytes - Bytes % kFrameBytes;
        if (pa_stream_begin_write(Stream, &Into, &Room) < 0 || !Into || Room < kFrameBytes)
            break;
        const int Frames = static_cast<int>(Room / kFrameBytes);
        Render(static_cast<float*>(Into), Frames);
        if (pa_stream_write(Stream, Into, static_cast<std::size_t>(Frames) * kFrameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0)
            break;
        Bytes -= static_cast<std::size_t>(Frames) * kFrameBytes;
        Written += Frames;
    }
    if (Written == 0)
        return;
    if (Silent)
        Silence = Silent();
    if (Owner->OnPulled)
        Owner->OnPulled(Written, Queued);
    if (!Silent || !Rest.Rendered(Written, Silence))
        return;
    // Said before looking once more, so that a sound told meanwhile on the
    // window's thread either is seen here or sees the rest and wakes it.
    Rests = true;
    if (!Silent()) {
        Rests = false;
        Rest.Reset();
        return;
    }
    // All the server still holds is silence: dropped, so that the next sound
    // starts at once.
    Unref(pa_stream_cork(Stream, 1, nullptr, nullptr));
    Unref(pa_stream_flush(Stream, nullptr, nullptr));
}

// With the library's lock held.
void TQtSoundOutput::TState::Cork(bool Corked)
{
    if (!Stream)
        return;
    if (Corked)
        Unref(pa_stream_flush(Stream, nullptr, nullptr));
    Unref(pa_stream_cork(Stream, Corked ? 1 : 0, nullptr, nullptr));
    // What the server asked for while the stream was stopped or rested is
    // not asked again: written now.
    if (!Corked) {
        const std::size_t Wanted = pa_stream_writable_size(Stream);
        if (Wanted != static_cast<std::size_t>(-1) && Wanted > 0)
            Feed(Wanted);
    }
}

bool TQtSoundOutput::TState::Connect()
{
    Loop = pa_threaded_mainloop_new();
    if (!Loop)
        return false;
    Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), "Torumika");
    if (!Context)
        return false;
    pa_context_set_state_callback(Context, ContextChanged, Loop);
    // Only a server that runs already: a lesson starts none of its own.
    if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    if (pa_threaded_mainloop_start(Loop) < 0)
        return false;
    pa_threaded_mainloop_lock(Loop);
    pa_context_state_t State = PA_CONTEXT_UNCONNECTED;
    while ((State = pa_context_get_state(Context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(State))
        pa_threaded_mainloop_wait(Loop);
    bool Ready = State == PA_CONTEXT_READY;
    if (Ready) {
        const pa_sample_spec Format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(Rate), kChannels};
        Stream = pa_stream_new(Context, "Torumika", &Format, nullptr);
        Ready = Stream != nullptr;
    }
    if (Ready) {
        pa_stream_set_state_callback(Stream, StreamChanged, Loop);
        pa_stream_set_write_callback(Stream, StreamWants, this);
        BufferBytes = static_cast<std::size_t>(kBufferSeconds * Rate) * kFrameBytes;
        pa_buffer_attr Buffer{};
        Buffer.maxlength = static_cast<std::uint32_t>(-1);
        Buffer.tlength = static_cast<std::uint32_t>(BufferBytes);
        Buffer.prebuf = static_cast<std::uint32_t>(-1);
        Buffer.minreq =
            static_cast<std::uint32_t>(static_cast<std::size_t>(kRequestSeconds * Rate) * kFrameBytes);
        Buffer.fragsize = static_cast<std::uint32_t>(-1);
        Ready = pa_stream_connect_playback(Stream, nullptr, &Buffer,
                                           static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED), nullptr,
                                           nullptr) >= 0;
    }
    pa_stream_state_t StreamState = PA_STREAM_UNCONNECTED;
    while (Ready && (StreamState = pa_stream_get_state(Stream)) != PA_STREAM_READY &&
           PA_STREAM_IS_GOOD(StreamState))
        pa_threaded_mainloop_wait(Loop);
    Ready = Ready && StreamState == PA_STREAM_READY;
    if (Ready) {
        // The server may have settled on another buffer than asked.
        if (const pa_buffer_attr* Got = pa_stream_get_buffer_attr(Stream))
            BufferBytes = Got->tlength;
    }
    pa_threaded_mainloop_unlock(Loop);
    return Ready;
}

void TQtSoundOutput::TState::Disconnect()
{
    if (!Loop)
        return;
    pa_threaded_mainloop_stop(Loop);
    if (Stream) {
        pa_stream_disconnect(Stream);
        pa_stream_unref(Stream);
        Stream = nullptr;
    }
    if (Context) {
        pa_context_disconnect(Context);
        pa_context_unref(Context);
        Context = nullptr;
    }
    pa_threaded_mainloop_free(Loop);
    Loop = nullptr;
}

TQtSoundOutput::TQtSoundOutput(int Rate, std::function<void(float* Stereo, int Frames)> Render,
                               std::function<bool()> Silent)
    : F(std::make_unique<TState>())
{
    F->Owner = this;
    F->Rate = Rate;
    F->Render = std::move(Render);
    F->Silent = std::move(Silent);
    F->Rest = TSoundRest(Rate, kBufferSeconds, kRestSeconds);
}

TQtSoundOutput::~TQtSoundOutput() { F->Disconnect(); }

bool TQtSoundOutput::Playing() const
{
    if (!FOn || !F->Stream)
        return false;
    pa_threaded_mainloop_lock(F->Loop);
    const bool Good = pa_stream_get_state(F->Stream) == PA_STREAM_READY;
    pa_threaded_mainloop_unlock(F->Loop);
    return Good;
}

bool TQtSoundOutput::Resting() const { return F->Rests; }

void TQtSoundOutput::Wake()
{
    if (!FOn || !F->Rests)
        return;
    pa_threaded_mainloop_lock(F->Loop);
    if (F->Rests) {
        F->Rest.Reset();
        F->Rests = false;
        F->Cork(false);
    }
    pa_threaded_mainloop_unlock(F->Loop);
}

void TQtSoundOutput::SetOn(bool On)
{
    FOn = On;
    if (On && !F->Tried) {
        F->Tried = true;
        if (!F->Connect())
            F->Disconnect();
    }
    if (!F->Stream)
        return;
    pa_threaded_mainloop_lock(F->Loop);
    // Off, what the server still holds is dropped at once, as the device
    // stops; on again, the stream starts afresh.
    F->Rests = false;
    F->Rest.Reset();
    F->Stopped = !On;
    F->Cork(!On);
    pa_threaded_mainloop_unlock(F->Loop);
}
