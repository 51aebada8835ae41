#pragma once

#include <deque>
#include <functional>
#include <utility>

// The user's actions on a window's controls, held while a step runs, in the
// order they came: each one is bound to the control it was given to, so that
// acted on later it reaches that control whatever the window became.
class THeldActions {
public:
    void Hold(std::function<void()> Action) { FActions.push_back(std::move(Action)); }
    bool Empty() const { return FActions.empty(); }
    std::size_t Size() const { return FActions.size(); }

    // Acts on the held actions in order, until none is left or Stop says so
    // (an action started another step: the rest wait for its end). An
    // action held while they are acted on joins the end of the queue.
    void ActOn(const std::function<bool()>& Stop)
    {
        while (!FActions.empty() && !Stop()) {
            std::function<void()> Action = std::move(FActions.front());
            FActions.pop_front();
            Action();
        }
    }
    // The window closes: nothing held is acted on.
    void Drop() { FActions.clear(); }

private:
    std::deque<std::function<void()>> FActions;
};
