#pragma once

#include <exception>
#include <utility>

// The standard library of the page's compiler still has coroutines under
// their experimental name.
#if __has_include(<coroutine>)
#include <coroutine>
namespace StepCoroutines = std;
#else
#include <experimental/coroutine>
namespace StepCoroutines = std::experimental;
#endif

// A step's drawing as the frame loop it is, run a frame at a time: the step
// is a coroutine that draws a frame, then `co_await EndOfFrame(Deadline)`
// where it would otherwise wait for the frame's end. Whoever runs it
// (TLesson) resumes it when the frame is over on its clock; nothing waits
// in between. A new task has not started: the first Resume runs it to its
// first frame's end.
class TStepTask {
public:
    struct promise_type;
    using THandle = StepCoroutines::coroutine_handle<promise_type>;

    struct promise_type {
        // When the frame the step stands at ends, in the lesson clock's days.
        double Deadline = 0;
        std::exception_ptr Error;

        TStepTask get_return_object() { return TStepTask(THandle::from_promise(*this)); }
        StepCoroutines::suspend_always initial_suspend() noexcept { return {}; }
        StepCoroutines::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { Error = std::current_exception(); }
    };

    // What a step awaits at the end of each frame.
    struct TFrameEnd {
        double Deadline;
        bool await_ready() const noexcept { return false; }
        void await_suspend(THandle Step) const noexcept { Step.promise().Deadline = Deadline; }
        void await_resume() const noexcept {}
    };

    TStepTask() = default;
    TStepTask(TStepTask&& Other) noexcept : FHandle(std::exchange(Other.FHandle, {})) {}
    TStepTask& operator=(TStepTask&& Other) noexcept
    {
        if (this != &Other) {
            Drop();
            FHandle = std::exchange(Other.FHandle, {});
        }
        return *this;
    }
    TStepTask(const TStepTask&) = delete;
    TStepTask& operator=(const TStepTask&) = delete;
    ~TStepTask() { Drop(); }

    // A step is held, and has not run to its end.
    bool Running() const { return FHandle && !FHandle.done(); }
    // Where the step stands: the end of its present frame.
    double Deadline() const { return FHandle.promise().Deadline; }
    // Runs the step on to the end of its next frame, or to its own end. A
    // fault thrown by the step's drawing comes out of here.
    void Resume()
    {
        FHandle.resume();
        if (FHandle.promise().Error)
            std::rethrow_exception(std::exchange(FHandle.promise().Error, nullptr));
    }

private:
    explicit TStepTask(THandle Handle) : FHandle(Handle) {}
    void Drop()
    {
        if (FHandle)
            FHandle.destroy();
        FHandle = {};
    }

    THandle FHandle;
};

inline TStepTask::TFrameEnd EndOfFrame(double Deadline) { return {Deadline}; }
