#pragma once

#include <string>

#include <QtGlobal>

// While one lives, a start-up failure of the toolkit (no display to reach, a
// platform plugin that does not exist) ends the program with one plain line,
//   "<program>: cannot start: could not connect to display :99",
// and exit code 1, instead of the toolkit's multi-line text and an abort.
// Make one before the application object and let it go once that exists.
class TStartupFailureGuard {
public:
    explicit TStartupFailureGuard(std::string Program);
    ~TStartupFailureGuard();
    TStartupFailureGuard(const TStartupFailureGuard&) = delete;
    TStartupFailureGuard& operator=(const TStartupFailureGuard&) = delete;

private:
    QtMessageHandler FPrevious;
};
