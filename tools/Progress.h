#pragma once

#include <chrono>
#include <string>

// A one-line progress bar on standard error, redrawn in place. Silent when
// standard error is not a terminal or when asked to be.
class TProgress {
public:
    explicit TProgress(bool Enabled);
    ~TProgress();

    bool Enabled() const { return FEnabled; }
    // Fraction from 0 to 1 of the whole job, and what is being done.
    void Show(double Fraction, const std::string& Doing);
    // Clears the bar, leaving the line free for what follows.
    void Done();

    // True when standard error is a terminal.
    static bool StandardErrorIsTerminal();

private:
    bool FEnabled;
    bool FShown = false;
    int FLastPermille = -1;
    std::string FLastDoing;
    std::chrono::steady_clock::time_point FLastDrawn;
};
