/*
 * Turns a fraction and a label into one terminal line rewritten in place. Show() compares each
 * call with what it last drew to skip needless redraws, and Done(), which the destructor also
 * calls, wipes the line if one was drawn.
 */
#include "Progress.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kBarWidth = 30;
// Redrawing more often than this only costs time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

} // namespace

TProgress::TProgress(bool Enabled) : FEnabled(Enabled) {}

TProgress::~TProgress() { Done(); }

bool TProgress::StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void TProgress::Show(double Fraction, const std::string& Doing)
{
    if (!FEnabled)
        return;
    const int Permille = static_cast<int>(std::clamp(Fraction, 0.0, 1.0) * 1000.0);
    const auto Now = std::chrono::steady_clock::now();
    // A new label is drawn at once; under the same label a redraw needs both a changed permille
    // and 50 ms since the last one.
    if (Doing == FLastDoing && (Permille == FLastPermille || Now - FLastDrawn < kRedrawInterval))
        return;
    FLastPermille = Permille;
    FLastDoing = Doing;
    FLastDrawn = Now;
    // A fraction of 0.5 is 500 permille, which fills 15 of the 30 cells.
    const int Filled = Permille * kBarWidth / 1000;
    std::string Bar(static_cast<std::size_t>(Filled), '#');
    Bar.append(static_cast<std::size_t>(kBarWidth - Filled), '-');
    // Clear to the end of the line: the new text may be shorter.
    std::fprintf(stderr, "\r[%s] %3d%% %s\x1b[K", Bar.c_str(), Permille / 10, Doing.c_str());
    std::fflush(stderr);
    FShown = true;
}

void TProgress::Done()
{
    if (FShown) {
        std::fprintf(stderr, "\r\x1b[K");
        std::fflush(stderr);
        FShown = false;
    }
}
