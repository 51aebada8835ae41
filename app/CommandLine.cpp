// The desktop program's command line: its options, the help and the version.
#include "CommandLine.h"

#include <string_view>

#include "ShownText.h"
#include "Texts.h"

namespace {

// The options in one line, as a refusal ends.
constexpr std::string_view kSynopsis =
    "torumika [--labels] [--large-labels] [--fullscreen] [--lang en|ja] | --help | --version";

// Starts from a fresh result, so options read before the bad argument are dropped and Language
// stays empty.
TCommandLine Refused(std::string_view Problem)
{
    TCommandLine Result;
    Result.Action = TCommandLine::TAction::Refuse;
    Result.Refusal = std::string(Problem) + " (usage: " + std::string(kSynopsis) + ")";
    return Result;
}

} // namespace

TCommandLine ReadCommandLine(int argc, const char* const argv[])
{
    TCommandLine Result;
    // Set before the loop so that a later --lang overrides it. The field is only a view, so the
    // text behind it must outlive the result.
    Result.Options.Language = LanguageOfEnvironment();
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (Argument == "--help") {
            Result.Action = TCommandLine::TAction::ShowHelp;
            return Result;
        }
        if (Argument == "--version") {
            Result.Action = TCommandLine::TAction::ShowVersion;
            return Result;
        }
        if (Argument == "--labels") {
            Result.Options.Labels = true;
        } else if (Argument == "--large-labels") {
            Result.Options.LargeLabels = true;
        } else if (Argument == "--fullscreen") {
            Result.Options.FullScreen = true;
        } else if (Argument == "--lang" || Argument.starts_with("--lang=")) {
            // "--lang" has 6 characters, so a longer argument here is the joined form: "--lang=ja"
            // gives "ja" from position 7. A bare "--lang=" gives an empty value for SetLanguage to
            // judge and doesn't take the next argument.
            const bool Joined = Argument.size() > 6;
            if (!Joined && I + 1 >= argc)
                return Refused("--lang needs a language: en or ja");
            // The step past the value keeps the loop from reading it as an option; "--lang --help"
            // therefore takes "--help" as the language.
            const std::string_view Value = Joined ? Argument.substr(7) : std::string_view(argv[++I]);
            // The catalogue's codes are what the language is kept as.
            if (!SetLanguage(Value))
                return Refused("--lang " + ShownText(Value) + ": choose en or ja");
            Result.Options.Language = Language();
        } else {
            // Plain words and empty arguments end here too, since the program takes no operands.
            return Refused("unknown option '" + ShownText(Argument) + "'");
        }
    }
    // Action still has its default, OpenWindow, also when there were no arguments.
    return Result;
}

// The option list is written out here apart from kSynopsis, so a new option has to be added to
// both and to the loop in ReadCommandLine.
std::string Usage()
{
    return "usage: torumika [--labels] [--large-labels] [--fullscreen] [--lang en|ja]\n"
           "       torumika --help | --version\n"
           "Opens the lesson window: the graph of sin or cos unrolled from the unit circle.\n"
           "  --labels        Opens the window with the labels box checked.\n"
           "  --large-labels  Opens the window with the labels shown at twice their size.\n"
           "  --fullscreen    Opens the window on the whole screen, as F11 does.\n"
           "  --lang en|ja    Shows the window's captions, hints and labels in English or in\n"
           "                  Japanese, whatever the locale says.\n"
           "  --help          Prints these options and ends.\n"
           "  --version       Prints the program's name and version and ends.\n";
}

std::string VersionLine() { return std::string("torumika ") + TORUMIKA_VERSION + "\n"; }
