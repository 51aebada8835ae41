#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "OptionReader.h"

// The desktop program's command line, read before the toolkit starts, so
// that the help, the version and a refusal need no display.

// What the command line asks the window for.
struct TOptions {
    bool Labels = false;
    // The labels and the step caption at twice their size.
    bool LargeLabels = false;
    bool FullScreen = false;
    // Angles in radians rather than degrees (--angle rad).
    bool AngleInRadians = false;
    // "音" checked: the curve heard.
    bool Sound = false;
    // The language of the window's texts: the locale's unless --lang gives one.
    std::string_view Language;
};

// What the program is asked to do: open the window with Options, print the
// help or the version and end, or refuse the command line (Refusal says
// why, on one line, every argument in it quoted readably).
struct TCommandLine {
    enum class TAction { OpenWindow, ShowHelp, ShowVersion, Refuse };
    TAction Action = TAction::OpenWindow;
    TOptions Options;
    std::string Refusal;
};

// The desktop program's own options, each setting its field of Options.
std::vector<TOptionEntry> DesktopOptions(TOptions& Options);

// Reads the arguments after the program's name in order; -h, --help and
// --version end the reading where they stand, the first bad argument
// refuses the whole line.
TCommandLine ReadCommandLine(int argc, const char* const argv[]);

// The line a refusal is said on: what is wrong, then the options in one line.
std::string RefusalLine(const std::string& Refusal);
// The options with a line on each, as --help prints them and the manual
// page describes them.
std::string Usage();
// The program's name and version, as --version prints them.
std::string VersionLine();
