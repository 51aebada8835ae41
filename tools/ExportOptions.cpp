/*
 * Turns the exporter's command line into a checked set of options, and holds its help text. The
 * readers at the top turn one piece of text into a number, a size, an angle or a level, and give
 * no value when the text is malformed. The handlers in the option table use them, check the range
 * and write the field they are bound to; an empty text from a handler means success, and other
 * text is the message to show. The parser runs the table through ReadOptions first, then makes the
 * checks that concern several options at once, and hands the options out only when those pass too.
 */
#include "ExportOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "PacedClock.h"
#include "ShownText.h"
#include "Texts.h"

namespace {

// Compares without regard to case, but lowers only Text's characters, so Tail must be given in
// lower case: "CLIP.MP4" ends with ".mp4", while a Tail of ".MP4" would match nothing.
bool EndsWith(std::string_view Text, std::string_view Tail)
{
    // Keeps the unsigned subtraction in the loop from wrapping round when Text is the shorter one.
    if (Text.size() < Tail.size())
        return false;
    for (std::size_t I = 0; I < Tail.size(); ++I) {
        const char C = Text[Text.size() - Tail.size() + I];
        // The cast is needed because tolower is undefined for negative values, which the bytes of
        // a non-ASCII name can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(C)) != Tail[I])
            return false;
    }
    return true;
}

// A whole decimal number and nothing else.
std::optional<int> ReadInt(std::string_view Text)
{
    int Value = 0;
    const char* End = Text.data() + Text.size();
    // from_chars takes a minus but no plus sign and no leading space. It stops at the first
    // character that does not belong, so the test of Ptr against End is what refuses "12abc", and
    // Ec reports a number too large for an int.
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
    if (Ec != std::errc() || Ptr != End || Text.empty())
        return std::nullopt;
    return Value;
}

// A number written as a decimal and nothing else: digits with at most one
// point among them ("45.5", "0.25", ".5"), an optional minus before them;
// no exponent ("1e2"), no "inf", no hexadecimal.
std::optional<double> ReadReal(std::string_view Text)
{
    // The minus is set aside only for the check of the characters; the conversion below reads the
    // whole Text, sign included.
    const std::string_view Digits = Text.starts_with('-') ? Text.substr(1) : Text;
    const auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    // "1.2.3" fails on its second point, "." on having no digit, and "1e2" and "inf" on their
    // letters. The check comes first because from_chars would by itself accept "inf" and "nan".
    if (std::ranges::count(Digits, '.') > 1 || std::ranges::none_of(Digits, IsDigit) ||
        !std::ranges::all_of(Digits, [&](char C) { return IsDigit(C) || C == '.'; }))
        return std::nullopt;
    double Value = 0;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value, std::chars_format::fixed);
    if (Ec != std::errc() || Ptr != End || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

std::optional<QSize> ReadSize(std::string_view Text)
{
    // Splits at the first x of either case: "828x657" gives 828 and 657, while "1x2x3" leaves
    // "2x3" for the height, which ReadInt refuses. Zero and negative sides pass here, so the
    // caller has to check the range.
    const std::size_t X = Text.find_first_of("xX");
    if (X == std::string_view::npos)
        return std::nullopt;
    const auto W = ReadInt(Text.substr(0, X));
    const auto H = ReadInt(Text.substr(X + 1));
    if (!W || !H)
        return std::nullopt;
    return QSize(*W, *H);
}

// An angle within two turns each way, −4π to 4π: whole or decimal degrees
// ("90", "45.5", "-30", "390"), or a fraction of π as [−][N]pi[/M] ("pi",
// "3pi/2", "-2π/3", "13pi/6").
std::optional<double> ReadTheta(std::string_view Text)
{
    constexpr double kFullTurnDegrees = 360;
    constexpr int kTurns = 2;
    // Once either spelling is found the text is settled as a fraction of pi, accepted or refused;
    // it never falls through to the degrees below. The spelling's own size is skipped, since "π"
    // takes more than one byte.
    for (const std::string_view Pi : {"pi", "π"}) {
        const std::size_t At = Text.find(Pi);
        if (At == std::string_view::npos)
            continue;
        const std::string_view Before = Text.substr(0, At);
        const std::string_view After = Text.substr(At + Pi.size());
        // A missing number counts as 1 and a lone minus as -1, so "pi" and "-pi" need no digit.
        // "-2pi" goes through ReadInt, which takes the minus itself.
        const std::optional<int> N = Before.empty() ? 1 : Before == "-" ? -1 : ReadInt(Before);
        // What follows pi must be nothing or a slash with a whole number, so "pi3" is refused, and
        // so is "pi/", whose denominator is empty.
        const std::optional<int> M = After.empty()     ? 1
                                     : After[0] == '/' ? ReadInt(After.substr(1))
                                                       : std::nullopt;
        // At most two turns each way, 4π: |N|/M ≤ 4, told in whole numbers.
        if (!N || !M || *M < 1 ||
            std::abs(static_cast<long long>(*N)) > 2 * kTurns * static_cast<long long>(*M))
            return std::nullopt;
        // For "3pi/2" this is 3 · 2π / 4, which is 3π/2. The 2.0 makes the denominator a double,
        // so doubling a large M cannot overflow an int.
        return *N * kTwoPi / (2.0 * *M);
    }
    const std::optional<double> Degrees = ReadReal(Text);
    if (!Degrees || std::abs(*Degrees) > kTurns * kFullTurnDegrees)
        return std::nullopt;
    // 90 degrees become 90 · 2π / 360, which is π/2. Both limits are included, so 720 and -720
    // pass.
    return *Degrees * kTwoPi / kFullTurnDegrees;
}

} // namespace

// Reads the sign, the numerator and the optional denominator in turn, then checks the range of the
// finished value. "-sqrt3/2" gives a sign of -1 and 1.732… / 2, so about -0.866, which is then
// matched against the exact levels.
std::optional<double> ReadLevel(std::string_view Text)
{
    // A level this near an exact one is it.
    constexpr double kSameLevel = 1e-9;
    std::string_view Rest = Text;
    double Sign = 1;
    if (Rest.starts_with('-') || Rest.starts_with('+')) {
        Sign = Rest.front() == '-' ? -1 : 1;
        Rest.remove_prefix(1);
    }
    // [sqrt2 | sqrt3 | decimal] [/ whole].
    const std::size_t Over = Rest.find('/');
    // Without a slash Over is npos, and substr then takes the whole rest.
    const std::string_view Top = Rest.substr(0, Over);
    std::optional<double> Value;
    // The roots must be spelled just so; "2sqrt3" goes on to ReadReal and is refused. A second
    // sign is turned away before ReadReal, which would take the minus in "+-0.5" as its own.
    if (Top == "sqrt2")
        Value = std::numbers::sqrt2;
    else if (Top == "sqrt3")
        Value = std::numbers::sqrt3;
    else if (!Top.starts_with('-'))
        Value = ReadReal(Top);
    if (!Value)
        return std::nullopt;
    // The denominator must be a whole number above 0, which rules out a division by zero and a
    // second sign, as in "1/-2". "1/" is refused as well, its denominator being empty.
    if (Over != std::string_view::npos) {
        const std::optional<int> Denominator = ReadInt(Rest.substr(Over + 1));
        if (!Denominator || *Denominator <= 0)
            return std::nullopt;
        *Value /= *Denominator;
    }
    *Value *= Sign;
    // The range is tested only after the division, so that "sqrt2/2" passes although sqrt2 alone,
    // about 1.414, is out of range. The small allowance lets through a value that rounding has
    // carried just past 1 or -1.
    if (*Value < -1 - kSameLevel || *Value > 1 + kSameLevel)
        return std::nullopt;
    // A value that is near no exact level is kept as read, but clamped, so the allowance above
    // never lets a level outside -1 to 1 reach the caller.
    return ExactLevelNear(*Value, kSameLevel).value_or(std::clamp(*Value, -1.0, 1.0));
}

namespace {

// What an option's value is wrong by: the option, the value as given, and
// what to give.
std::string Wrong(std::string_view Name, std::string_view Value, std::string_view Wanted)
{
    return std::string(Name) + " " + QuotedText(Value) + ": " + std::string(Wanted);
}

// A file or folder name into Field.
TOptionEntry PathOption(std::string_view Name, std::string_view Value, std::string& Field)
{
    // The handler keeps a reference to Field, so the options must outlive the table entry. Name is
    // only a view and must refer to text that lasts as long, as the literals in the table do.
    return {Name, Value, [Name, &Field](std::string_view Given) -> std::string {
                // AnyOutput() takes an empty path to mean that the output was not asked for, so an
                // empty name accepted here would silently drop the request.
                if (Given.empty())
                    return std::string(Name) + ": the file name is empty";
                Field = Given;
                return {};
            }};
}

// A number from Low to High into Field, whole when the field is: the
// message names the option and says what to give.
template <typename T>
TOptionEntry NumberOption(std::string_view Name, std::string_view Value, T& Field, T Low, T High,
                          std::string_view Wanted)
{
    // Copies the limits but keeps Name and Wanted as views, so these must be literals or other
    // text that outlives the entry.
    return {Name, Value, [=, &Field](std::string_view Given) -> std::string {
                std::optional<T> X;
                // An int field takes whole numbers only, so "2.5" is refused for --fps but
                // accepted for --hold.
                if constexpr (std::is_same_v<T, int>)
                    X = ReadInt(Given);
                else
                    X = ReadReal(Given);
                // Both limits are allowed values. The message prints them cut to whole numbers, so
                // a limit such as 0.5 would be shown as 0; keep the limits whole.
                if (!X || *X < Low || *X > High)
                    return Wrong(Name, Given,
                                 "give " + std::string(Wanted) + " from " +
                                     std::to_string(static_cast<int>(Low)) + " to " +
                                     std::to_string(static_cast<int>(High)));
                Field = *X;
                return {};
            }};
}

} // namespace

// The handlers write straight into O through references, so O must stay alive and in place for as
// long as the table is used.
std::vector<TOptionEntry> ExportOptionTable(TExportOptions& O)
{
    return {
        ChoiceOption("--choice", "sin|cos", O.Cosine, "sin", "cos"),
        {"--steps", "N",
         [&O](std::string_view V) -> std::string {
             const auto N = ReadInt(V);
             if (!N || *N < 1 || *N > 4)
                 return Wrong("--steps", V, "the lesson has steps 1 to 4");
             O.Steps = *N;
             return {};
         }},
        {"--size", "WxH",
         [&O](std::string_view V) -> std::string {
             // Three tests give three messages: "828" has no separator, "0x5" is well formed but
             // too small, and "20000x100" is too large. The field is set only after all of them.
             const auto S = ReadSize(V);
             if (!S)
                 return Wrong("--size", V, "give the size as WIDTHxHEIGHT, e.g. 828x657");
             if (S->width() < 1 || S->height() < 1)
                 return Wrong("--size", V, "width and height must be at least 1");
             // Besides memory, this bound keeps ZoomedSize() within an int: at most 16384 · 4 =
             // 65536 a side.
             if (S->width() > kMaxPictureSide || S->height() > kMaxPictureSide)
                 return Wrong("--size", V,
                              "width and height must be at most " + std::to_string(kMaxPictureSide));
             O.Size = *S;
             return {};
         }},
        NumberOption("--fps", "N", O.Fps, 1, kMaxFps, "a whole number of frames a second"),
        NumberOption("--repaint-ms", "X", O.RepaintMs, 0.0, kMaxRepaintMs, "milliseconds"),
        FlagOption("--quiet", O.Quiet),
        FlagOption("--labels", O.Labels),
        ChoiceOption("--angle", "deg|rad", O.AngleInRadians, "deg", "rad"),
        NumberOption("--zoom", "N", O.Zoom, 1, kMaxZoom, "a whole magnification"),
        NumberOption("--hold", "S", O.HoldSeconds, 0.0, kMaxHoldSeconds, "seconds"),
        {"--lang", "en|ja",
         [&O](std::string_view V) -> std::string {
             // The codes accepted come from Languages(), but the "en|ja" above, the message below
             // and the usage text spell them out, so a new language has to be added there too.
             for (const std::string_view Code : Languages())
                 if (V == Code) {
                     O.Language = V;
                     return {};
                 }
             return Wrong("--lang", V, "choose en or ja");
         }},
        {"--speed", "1|1/2|1/4",
         [&O](std::string_view V) -> std::string {
             // Each speed is written as the fraction of the lesson's own: 1, 1/2, 1/4.
             for (const int Factor : kSlowdowns)
                 if (V == (Factor == 1 ? std::string("1") : "1/" + std::to_string(Factor))) {
                     // Stores the divisor and not the speed: "1/4" sets 4, which makes each frame
                     // four times as long.
                     O.Slowdown = Factor;
                     return {};
                 }
             return Wrong("--speed", V, "choose 1, 1/2 or 1/4");
         }},
        {"--theta", "DEG|Npi/M",
         [&O](std::string_view V) -> std::string {
             // The result goes into the field before it is tested, so a refused text leaves the
             // field without a value rather than with a wrong angle.
             O.Theta = ReadTheta(V);
             if (!O.Theta)
                 return Wrong("--theta", V,
                              "give degrees from -720 to 720 as a decimal number (e.g. 45.5, -30, 390), or a "
                              "fraction of pi from -4pi to 4pi (e.g. 2pi/3, -pi/6, 13pi/6)");
             return {};
         }},
        FlagOption("--both", O.Compare.Both),
        {"--level", "K",
         [&O](std::string_view V) -> std::string {
             // ReadLevel has already checked the range, so no value here means either malformed
             // text or a level beyond -1 to 1; the message covers both.
             O.Compare.Level = ReadLevel(V);
             if (!O.Compare.Level)
                 return Wrong("--level", V,
                              "give a level from -1 to 1 as a decimal number (0.3) or an exact value "
                              "(1/2, -sqrt3/2, sqrt2/2)");
             return {};
         }},
        PathOption("--png", "FILE", O.PngPath),
        PathOption("--gif", "FILE", O.GifPath),
        {"--video", "FILE",
         [&O](std::string_view V) -> std::string {
             // Only the ending of the name is checked, in either case, so "Lesson.MP4" is
             // accepted. The name is stored as typed.
             if (!EndsWith(V, ".mp4") && !EndsWith(V, ".webm"))
                 return Wrong("--video", V, "the name must end in .mp4 (H.264) or .webm (VP9)");
             O.VideoPath = V;
             return {};
         }},
        PathOption("--frames", "DIR", O.FramesDir),
        PathOption("--pdf", "FILE", O.PdfPath),
        FlagOption("--sound", O.Sound),
        PathOption("--wav", "FILE", O.WavPath),
    };
}

bool TExportOptions::AnyOutput() const
{
    // Sound is left out because it adds a track to the video and makes no file of its own. A new
    // kind of output must be added here, or a run asking for it alone is refused.
    return !PngPath.empty() || !GifPath.empty() || !VideoPath.empty() || !FramesDir.empty() ||
           !PdfPath.empty() || !WavPath.empty();
}

// Result.Options gets its value only on the last step, so a caller that finds it set knows the
// checks here have passed. The checks across options wait until all arguments are read, because
// the options may come in any order.
TParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& Args)
{
    TParsedCommandLine Result;
    TExportOptions Options;
    // Sets the error in the Result of this call and returns a copy of it, with Options still
    // unset.
    const auto Fail = [&Result](std::string Message) {
        Result.Error = std::move(Message);
        return Result;
    };
    // These are views into Args, and the table below refers to the local Options; both stay alive
    // until the function returns.
    const std::vector<std::string_view> Arguments(Args.begin(), Args.end());
    const std::vector<TOptionEntry> Table = ExportOptionTable(Options);
    const TOptionsRead Read = ReadOptions(Arguments, Table);
    // Help and version return before the checks below, so "--help" on its own is not refused for
    // naming no output.
    switch (Read.Action) {
    case TOptionsRead::TAction::ShowHelp:
        Result.HelpAsked = true;
        return Result;
    case TOptionsRead::TAction::ShowVersion:
        Result.VersionAsked = true;
        return Result;
    case TOptionsRead::TAction::Refuse:
        return Fail(Read.Refusal);
    case TOptionsRead::TAction::Run:
        break;
    }
    if (!Options.AnyOutput())
        return Fail(
            "no output asked for: give at least one of --png, --gif, --video, --frames, --pdf, --wav");
    // Steps is 4 by default, so this can only strike when a smaller --steps was given, which is
    // why the message can quote it.
    if (Options.Compare.Both && Options.Steps < 4)
        return Fail("--both: the other curve is drawn once step 4 has run; leave out --steps " +
                    std::to_string(Options.Steps) + " or give --steps 4");
    if (Options.Sound && Options.VideoPath.empty())
        return Fail("--sound: the sound is the video's sound track; give --video FILE with it, or --wav FILE "
                    "for the sound alone");
    // The limit depends on the output: 60 frames a second are accepted for a video alone, but
    // refused as soon as a GIF is asked for as well.
    if (!Options.GifPath.empty() && Options.Fps > kMaxGifFps)
        return Fail("--fps " + std::to_string(Options.Fps) + ": a GIF shows at most " +
                    std::to_string(kMaxGifFps) + " frames a second");
    // Each value can be within its own limit while the product is not: 5000x3000 with a zoom of 4
    // would make 20000x12000.
    if (const QSize Zoomed = Options.ZoomedSize();
        Zoomed.width() > kMaxPictureSide || Zoomed.height() > kMaxPictureSide)
        return Fail("--zoom " + std::to_string(Options.Zoom) + ": the magnified picture, " +
                    std::to_string(Zoomed.width()) + "x" + std::to_string(Zoomed.height()) +
                    ", would be larger than " + std::to_string(kMaxPictureSide) + " pixels a side");
    // Copies the options, so the result does not depend on the local ones that the table refers
    // to.
    Result.Options = Options;
    return Result;
}

std::string ExportUsage()
{
    // The defaults and limits are written out by hand in this text, so a change to the constants
    // in the header or to the option table has to be repeated here.
    return "usage: torumika-export [--choice sin|cos] [--steps N] [--size WxH] [--fps N] [--repaint-ms X] "
           "[--quiet]\n"
           "                       [--labels] [--angle deg|rad] [--zoom N] [--hold S] [--lang en|ja]\n"
           "                       [--speed 1|1/2|1/4] [--theta DEG|Npi/M] [--both] [--level K]\n"
           "                       [--png FILE] [--gif FILE] [--video FILE [--sound]] [--frames DIR]\n"
           "                       [--pdf FILE] [--wav FILE]\n"
           "       torumika-export -h | --help | --version\n"
           "Runs the lesson headless and writes what the window shows.\n"
           "  --choice sin|cos  the curve (default sin)\n"
           "  --steps N         run steps 1 to N, N from 1 to 4 (default 4)\n"
           "  --size WxH        the drawing's size in pixels (default 828x657)\n"
           "  --fps N           frames a second of the GIF and video (default 50, GIF at most 50)\n"
           "  --repaint-ms X    lesson time one repaint takes, in milliseconds (default 1)\n"
           "  --quiet           no progress bar\n"
           "  --labels          a teaching layer over every picture: O, P, H, the angle, the ticks of\n"
           "                    the curve and each step's caption\n"
           "  --angle deg|rad   angles of the labels and the worksheet in degrees or radians\n"
           "                    (default deg)\n"
           "  --lang en|ja      the language of the captions, the labels and the worksheet\n"
           "                    (default ja)\n"
           "  --zoom N          each pixel as an N x N block, N from 1 to 4 (default 1)\n"
           "  --hold S          seconds the GIF and video rest on the picture each step leaves,\n"
           "                    0 to 30 (default 2)\n"
           "  --speed 1|1/2|1/4 the lesson at its own speed, at half or at a quarter of it: every\n"
           "                    frame of the GIF, the video and the frames twice or four times as\n"
           "                    long (default 1)\n"
           "  --theta DEG|Npi/M an angle highlighted as the class sets it by hand, on the picture and\n"
           "                    on the worksheet's pictures at the stage each shows: degrees from\n"
           "                    -720 to 720 as a decimal number (90, 45.5, -30, 390) or a fraction\n"
           "                    of pi within 4pi either way (pi, 3pi/2, 13pi/6; below 0 with a minus\n"
           "                    sign before it)\n"
           "  --both            the other curve beside the lesson's after step 4, dashed, with the\n"
           "                    shift of pi/2 between the two; with --theta both values\n"
           "  --level K         the level line sin = K (or cos = K), K from -1 to 1 as a decimal\n"
           "                    number or an exact value (1/2, sqrt3/2 with a minus, sqrt2/2), with its\n"
           "                    crossings and every solution from 0 to 2pi\n"
           "  --png FILE        the picture after the last step\n"
           "  --gif FILE        the animation, looping\n"
           "  --video FILE      the animation as H.264 (.mp4) or VP9 (.webm)\n"
           "  --sound           the video with the lesson's sound: a tone whose pitch follows the\n"
           "                    curve's value at the point drawn, with marks at the special angles\n"
           "                    (AAC in .mp4, Opus in .webm)\n"
           "  --frames DIR      every repaint as DIR/frame-00001.png ... and DIR/timeline.csv\n"
           "  --pdf FILE        a worksheet: a labelled page per step, a table to fill in, the answers\n"
           "  --wav FILE        the lesson's sound alone, as the video would carry it (16-bit, 48 kHz)\n"
           "  -h, --help        show these options and end\n"
           "  --version         show the program's name and version and end\n";
}
