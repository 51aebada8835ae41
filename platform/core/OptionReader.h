#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

// The one reader of the programs' command lines. Each program gives it its
// own table of options; the reader knows the rest alike for both: -h and
// --help, --version, a value after the option or after "=", a flag that
// takes no value, and a refusal on one line that quotes what was given.

// One option of a program's table: its name as typed ("--lang"), its value
// as the usage names it ("en|ja", "FILE"; none for a flag), and what sets it
// from the value given (a flag: from none), returning what is wrong with the
// value on one line, or nothing.
struct TOptionEntry {
    std::string_view Name;
    std::string_view Value;
    std::function<std::string(std::string_view Value)> Set;
};

// A flag of a table: the option, given, sets Field.
TOptionEntry FlagOption(std::string_view Name, bool& Field);
// One of two words, the first setting Field false, the second true; another
// is refused: "--angle 'grad': choose deg or rad".
TOptionEntry ChoiceOption(std::string_view Name, std::string_view Value, bool& Field, std::string_view First,
                          std::string_view Second);

// What a command line asks for: a run with the options the table set, the
// help or the version, or nothing at all (Refusal says why, on one line,
// every argument in it quoted by QuotedText).
struct TOptionsRead {
    enum class TAction { Run, ShowHelp, ShowVersion, Refuse };
    TAction Action = TAction::Run;
    std::string Refusal;
};

// Reads Arguments (those after the program's name) in order against
// Options: -h, --help and --version end the reading where they stand, the
// first argument that is wrong refuses the whole line.
TOptionsRead ReadOptions(std::span<const std::string_view> Arguments, std::span<const TOptionEntry> Options);
