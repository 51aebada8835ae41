// The desktop program's command line: its options, the help and the version.
#include "CommandLine.h"

#include <algorithm>

#include "ShownText.h"
#include "Texts.h"

namespace {

// The options in one line, as a refusal ends.
constexpr std::string_view kSynopsis = "torumika [--labels] [--large-labels] [--fullscreen] [--angle "
                                       "deg|rad] [--sound] [--lang en|ja] | --help | --version";

} // namespace

// The table's entries write into Options when they are run, so Options must outlive the returned
// vector and stay at the same address. An option added here also needs its place in kSynopsis and
// in Usage(), both of which are written out by hand.
std::vector<TOptionEntry> DesktopOptions(TOptions& Options)
{
    return {
        FlagOption("--labels", Options.Labels),
        FlagOption("--large-labels", Options.LargeLabels),
        FlagOption("--fullscreen", Options.FullScreen),
        ChoiceOption("--angle", "deg|rad", Options.AngleInRadians, "deg", "rad"),
        FlagOption("--sound", Options.Sound),
        {"--lang", "en|ja",
         [&Options](std::string_view Value) -> std::string {
             // The catalogue's codes are what the language is kept as.
             const auto Languages = ::Languages();
             // The value must equal a code exactly, as the comparison folds no case. For --lang fr
             // nothing matches, so the error text is returned and Options.Language keeps what it
             // held; an accepted value returns an empty string.
             const auto Code = std::ranges::find(Languages, Value);
             if (Code == Languages.end())
                 return "--lang " + QuotedText(Value) + ": choose en or ja";
             // Language is a view that owns no characters, so it is given the catalogue's code and
             // not the argument's text.
             Options.Language = *Code;
             return {};
         }},
    };
}

// Builds the option table over the result's own Options, lets ReadOptions fill them through it,
// then translates the outcome into what main acts on. The table refers to the local Result and is
// used only within this call.
TCommandLine ReadCommandLine(int argc, const char* const argv[])
{
    TCommandLine Result;
    // Set before the options are read, so that a --lang overwrites it; set afterwards, it would
    // undo the user's choice.
    Result.Options.Language = LanguageOfEnvironment();
    // Skips the program's name without assuming there is one: argc 3 gives argv+1 to argv+3, two
    // arguments, while argc 0 gives an empty range where a plain argv+1 would begin past the end.
    // The views point into argv's own strings.
    const std::vector<std::string_view> Arguments(argv + std::min(argc, 1), argv + argc);
    const std::vector<TOptionEntry> Options = DesktopOptions(Result.Options);
    const TOptionsRead Read = ReadOptions(Arguments, Options);
    // Run needs no assignment, as Action starts out as OpenWindow. Refusal is filled only for
    // Refuse and stays empty otherwise.
    switch (Read.Action) {
    case TOptionsRead::TAction::Run:
        break;
    case TOptionsRead::TAction::ShowHelp:
        Result.Action = TCommandLine::TAction::ShowHelp;
        break;
    case TOptionsRead::TAction::ShowVersion:
        Result.Action = TCommandLine::TAction::ShowVersion;
        break;
    case TOptionsRead::TAction::Refuse:
        Result.Action = TCommandLine::TAction::Refuse;
        Result.Refusal = Read.Refusal;
        break;
    }
    return Result;
}

// main puts the program's name before this line and the line break after it, so neither belongs
// here.
std::string RefusalLine(const std::string& Refusal)
{
    return Refusal + " (usage: " + std::string(kSynopsis) + ")";
}

// Ends with its own line break because main writes the text with fputs, which adds none.
std::string Usage()
{
    return "usage: torumika [--labels] [--large-labels] [--fullscreen] [--angle deg|rad] [--sound] [--lang "
           "en|ja]\n"
           "       torumika -h | --help | --version\n"
           "Opens the lesson window: the graph of sin or cos unrolled from the unit circle.\n"
           "  --labels        Opens the window with the labels box checked.\n"
           "  --large-labels  Opens the window with the labels shown at twice their size.\n"
           "  --fullscreen    Opens the window on the whole screen, as F11 does.\n"
           "  --angle deg|rad Opens the window with angles in degrees (the default) or in\n"
           "                  radians.\n"
           "  --sound         Opens the window with 音 (Sound) checked: while a step draws, and\n"
           "                  while θ is set by hand, a soft tone whose pitch follows the curve's\n"
           "                  value at the point drawn (220 Hz at -1 to 880 Hz at +1), panned\n"
           "                  from left to right as θ goes round, with a mark at each multiple\n"
           "                  of 30° and 45° and distinct marks at the zeros, crest and trough.\n"
           "  --lang en|ja    Shows the window's captions, hints and labels in English or in\n"
           "                  Japanese, whatever the locale says.\n"
           "  -h, --help      Prints these options and ends.\n"
           "  --version       Prints the program's name and version and ends.\n"
           "In the window, 大きく (Large) beside the labels box draws the labels, the step's\n"
           "caption and θ's readout at twice their size. Once step 1 has run, the θ slider\n"
           "at the foot of the panel sets θ by hand, two turns each way (−720° to 720°):\n"
           "← / → to the next of the lesson's points, 4° apart; Shift+← / → and ↑ / ↓ by\n"
           "1°; Page Up / Page Down, or a click on the track beside the thumb, to the next\n"
           "multiple of 30° or 45° that way; Home / End to 0° / 360°. P dragged along the\n"
           "circle, its ellipse or (after step 4) the unrolled axis sets it too, counting\n"
           "the turns; with 特別な角 (Special angles) checked it stops at every multiple of\n"
           "30° and 45°. What has been drawn lights up at θ; after step 4 the curve is\n"
           "shown continued from −4π to 4π. Esc, a step or the other curve hides it.\n"
           "Above the step buttons, もう一方も (Both curves) draws the other curve dashed\n"
           "over the picture once step 4 has run, and sin θ = k a level line with every θ\n"
           "from 0 to 2π where the curve takes k: its bar from -1 to 1, Page Up / Page\n"
           "Down through 0, ±1/2, ±√2/2, ±√3/2, ±1, or the line dragged, sets k. F1, or\n"
           "the ? button, lists every key the window takes; there the single-letter keys P\n"
           "(pause) and R (again) can be turned off.\n";
}

std::string VersionLine() { return std::string("torumika ") + TORUMIKA_VERSION + "\n"; }
