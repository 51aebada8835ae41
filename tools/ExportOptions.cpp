/*
 * Turns the exporter's command line into a TExportOptions or into a message saying what is wrong
 * with it. ParseExportCommandLine() walks the arguments, handles the options without a value
 * itself and looks the others up in the table of ValueOptions(). The setter found there reads the
 * text with one of the Read functions, checks its range and stores it, or returns a message, which
 * ends the parsing. Limits that involve more than one option are checked after the loop, once all
 * values are known. The options reach the result only when everything has passed.
 */
#include "ExportOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <type_traits>

#include "PacedClock.h"
#include "Texts.h"

namespace {

// Letter case is ignored in Text only, so Tail must be given in lower case: "Clip.MP4" ends with
// ".mp4", but nothing ends with ".MP4".
bool EndsWith(const std::string& Text, const std::string& Tail)
{
    if (Text.size() < Tail.size())
        return false;
    for (std::size_t I = 0; I < Tail.size(); ++I) {
        const char C = Text[Text.size() - Tail.size() + I];
        // The cast is needed because std::tolower is undefined for negative values, which the
        // bytes of a UTF-8 name can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(C)) != Tail[I])
            return false;
    }
    return true;
}

// A whole decimal number and nothing else.
std::optional<int> ReadInt(const std::string& Text)
{
    int Value = 0;
    const char* End = Text.data() + Text.size();
    // from_chars skips no spaces and takes no plus sign, and a number too large for an int comes
    // back as an error. The test of Ptr refuses trailing text, as in "12px". A minus sign is read,
    // so callers must check the range themselves.
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
    if (Ec != std::errc() || Ptr != End || Text.empty())
        return std::nullopt;
    return Value;
}

std::optional<double> ReadReal(const std::string& Text)
{
    double Value = 0;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
    // from_chars also reads "inf" and "nan". NaN has to be stopped here, because it compares false
    // with both ends of a range and would pass the callers' checks.
    if (Ec != std::errc() || Ptr != End || Text.empty() || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

std::optional<QSize> ReadSize(const std::string& Text)
{
    // The first x splits the text: "828x657" gives 828 and 657, while "828x657x2" leaves "657x2"
    // for the height, which ReadInt() refuses.
    const std::size_t X = Text.find_first_of("xX");
    if (X == std::string::npos)
        return std::nullopt;
    const auto W = ReadInt(Text.substr(0, X));
    const auto H = ReadInt(Text.substr(X + 1));
    if (!W || !H)
        return std::nullopt;
    // Zero and negative sides are returned as read; the setter of --size has its own message for
    // them.
    return QSize(*W, *H);
}

// An angle from 0 to 2π: whole or decimal degrees ("90", "45.5"), or a
// fraction of π as [N]pi[/M] ("pi", "3pi/2", "2π/3").
std::optional<double> ReadTheta(const std::string& Text)
{
    constexpr double kFullTurnDegrees = 360;
    // The first spelling found decides, and a fault in the rest of the text is final; it is not
    // tried as degrees afterwards.
    for (const std::string Pi : {"pi", "π"}) {
        const std::size_t At = Text.find(Pi);
        if (At == std::string::npos)
            continue;
        const std::string Before = Text.substr(0, At);
        // The size is counted in bytes, so this steps over the whole of "π", which takes two in
        // UTF-8. "2π/3" leaves "2" before and "/3" after.
        const std::string After = Text.substr(At + Pi.size());
        // A missing number stands for 1 on either side, so "pi" is 1/1. Anything after pi that
        // does not begin with a slash is refused.
        const std::optional<int> N = Before.empty() ? 1 : ReadInt(Before);
        const std::optional<int> M = After.empty()     ? 1
                                     : After[0] == '/' ? ReadInt(After.substr(1))
                                                       : std::nullopt;
        // At most a whole turn, 2π: N/M ≤ 2, told in whole numbers.
        if (!N || !M || *N < 0 || *M < 1 || *N > 2 * static_cast<long long>(*M))
            return std::nullopt;
        // "3pi/2" gives 3 · 2π / 4, three quarters of a turn. "4pi/2" is just allowed, as 4 ≤ 2 ·
        // 2, and "5pi/2" is not. The long long in the test above keeps 2 · M from overflowing for
        // a large M.
        return *N * kTwoPi / (2.0 * *M);
    }
    const std::optional<double> Degrees = ReadReal(Text);
    // Both ends are allowed, and 360 stays a whole turn, 2π; it is not folded back to 0.
    if (!Degrees || *Degrees < 0 || *Degrees > kFullTurnDegrees)
        return std::nullopt;
    return *Degrees * kTwoPi / kFullTurnDegrees;
}

// Sets one option from its value; returns what is wrong with the value, or
// nothing.
using TSetter = std::function<std::string(TExportOptions&, const std::string&)>;

std::string SetPath(std::string& Field, const std::string& Name, const std::string& Value)
{
    // An empty field means that the output was not asked for, so "--png=" would otherwise drop the
    // picture without a word.
    if (Value.empty())
        return Name + ": the file name is empty";
    Field = Value;
    return {};
}

// A number from Low to High into Field, whole when the field is: the
// message names the option and says what to give.
template <typename T>
TSetter NumberIn(const char* Name, T TExportOptions::*Field, T Low, T High, const char* Wanted)
{
    // Everything is captured by value because the setter outlives this call. Name and Wanted are
    // copied as pointers only, so they must be string literals or live as long.
    return [=](TExportOptions& O, const std::string& V) -> std::string {
        std::optional<T> X;
        // The field's type picks the reader: "2.5" is refused for --fps but accepted for --hold.
        if constexpr (std::is_same_v<T, int>)
            X = ReadInt(V);
        else
            X = ReadReal(V);
        // Both bounds are allowed values. The message prints them as whole numbers, so a bound
        // with a fraction would be shown cut off.
        if (!X || *X < Low || *X > High)
            return std::string(Name) + " " + V + ": give " + Wanted + " from " +
                   std::to_string(static_cast<int>(Low)) + " to " + std::to_string(static_cast<int>(High));
        O.*Field = *X;
        return {};
    };
}

const std::map<std::string, TSetter>& ValueOptions()
{
    // Built at the first call and shared from then on. Each option here takes a value; one without
    // a value belongs in the parser's own tests instead. A setter's message should name its
    // option, as the parser passes it on unchanged.
    static const std::map<std::string, TSetter> Options{
        {"--choice",
         [](TExportOptions& O, const std::string& V) -> std::string {
             if (V == "sin")
                 O.Cosine = false;
             else if (V == "cos")
                 O.Cosine = true;
             else
                 return "--choice " + V + ": choose sin or cos";
             return {};
         }},
        {"--steps",
         [](TExportOptions& O, const std::string& V) -> std::string {
             const auto N = ReadInt(V);
             if (!N || *N < 1 || *N > 4)
                 return "--steps " + V + ": the lesson has steps 1 to 4";
             O.Steps = *N;
             return {};
         }},
        {"--size",
         [](TExportOptions& O, const std::string& V) -> std::string {
             const auto S = ReadSize(V);
             if (!S)
                 return "--size " + V + ": give the size as WIDTHxHEIGHT, e.g. 828x657";
             // ReadSize() lets "0x657" and "-5x10" through, so they get this message and not the
             // one about the form.
             if (S->width() < 1 || S->height() < 1)
                 return "--size " + V + ": width and height must be at least 1";
             if (S->width() > kMaxPictureSide || S->height() > kMaxPictureSide)
                 return "--size " + V + ": width and height must be at most " +
                        std::to_string(kMaxPictureSide);
             O.Size = *S;
             return {};
         }},
        {"--fps", NumberIn("--fps", &TExportOptions::Fps, 1, kMaxFps, "a whole number of frames a second")},
        {"--repaint-ms",
         NumberIn("--repaint-ms", &TExportOptions::RepaintMs, 0.0, kMaxRepaintMs, "milliseconds")},
        {"--zoom", NumberIn("--zoom", &TExportOptions::Zoom, 1, kMaxZoom, "a whole magnification")},
        {"--hold", NumberIn("--hold", &TExportOptions::HoldSeconds, 0.0, kMaxHoldSeconds, "seconds")},
        {"--angle",
         [](TExportOptions& O, const std::string& V) -> std::string {
             if (V == "deg")
                 O.AngleInRadians = false;
             else if (V == "rad")
                 O.AngleInRadians = true;
             else
                 return "--angle " + V + ": choose deg or rad";
             return {};
         }},
        {"--lang",
         [](TExportOptions& O, const std::string& V) -> std::string {
             for (const std::string_view Code : Languages())
                 if (V == Code) {
                     O.Language = V;
                     return {};
                 }
             return "--lang " + V + ": choose en or ja";
         }},
        {"--speed",
         [](TExportOptions& O, const std::string& V) -> std::string {
             // Each speed is written as the fraction of the lesson's own: 1, 1/2, 1/4.
             for (const int Factor : kSlowdowns)
                 if (V == (Factor == 1 ? std::string("1") : "1/" + std::to_string(Factor))) {
                     // The factor stored is the divisor: "1/2" stores 2 and "1/4" stores 4. The
                     // text must match exactly, so "0.5" and "1/1" are refused.
                     O.Slowdown = Factor;
                     return {};
                 }
             return "--speed " + V + ": choose 1, 1/2 or 1/4";
         }},
        {"--theta",
         [](TExportOptions& O, const std::string& V) -> std::string {
             O.Theta = ReadTheta(V);
             // This asks whether an angle was read, not whether it is zero: 0 is a valid angle and
             // differs from no angle at all.
             if (!O.Theta)
                 return "--theta " + V +
                        ": give degrees from 0 to 360, or a fraction of pi up to 2pi (e.g. 2pi/3)";
             return {};
         }},
        {"--png", [](TExportOptions& O, const std::string& V) { return SetPath(O.PngPath, "--png", V); }},
        {"--gif", [](TExportOptions& O, const std::string& V) { return SetPath(O.GifPath, "--gif", V); }},
        {"--video",
         [](TExportOptions& O, const std::string& V) -> std::string {
             // The ending is checked before SetPath(), so an empty name gets this message.
             if (!EndsWith(V, ".mp4") && !EndsWith(V, ".webm"))
                 return "--video " + V + ": the name must end in .mp4 (H.264) or .webm (VP9)";
             return SetPath(O.VideoPath, "--video", V);
         }},
        {"--frames",
         [](TExportOptions& O, const std::string& V) { return SetPath(O.FramesDir, "--frames", V); }},
        {"--pdf", [](TExportOptions& O, const std::string& V) { return SetPath(O.PdfPath, "--pdf", V); }},
    };
    return Options;
}

} // namespace

bool TExportOptions::AnyOutput() const
{
    // A new kind of output must be added here too, or asking for it alone would be refused as no
    // output.
    return !PngPath.empty() || !GifPath.empty() || !VideoPath.empty() || !FramesDir.empty() ||
           !PdfPath.empty();
}

TParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& Args)
{
    TParsedCommandLine Result;
    TExportOptions Options;
    // Returns a copy of Result with the message set. Result.Options is still untouched at that
    // point, so values already read do not leak out with an error.
    const auto Fail = [&Result](std::string Message) {
        Result.Error = std::move(Message);
        return Result;
    };
    for (std::size_t I = 0; I < Args.size(); ++I) {
        std::string Name = Args[I];
        std::optional<std::string> Value;
        // Only the first equals sign splits, and only after two dashes: "--png=a=b.png" gives the
        // name "--png" and the value "a=b.png".
        if (const std::size_t Eq = Name.find('='); Name.starts_with("--") && Eq != std::string::npos) {
            Value = Name.substr(Eq + 1);
            Name.resize(Eq);
        }
        // Asking for help or the version ends the parsing at once, so later mistakes are not
        // reported, but one in an earlier argument comes first.
        if (Name == "--help" || Name == "-h") {
            Result.HelpAsked = true;
            return Result;
        }
        if (Name == "--version") {
            Result.VersionAsked = true;
            return Result;
        }
        if (Name == "--quiet" || Name == "--labels") {
            // "--quiet=no" is refused, as it would otherwise switch quiet on.
            if (Value)
                return Fail(Name + " takes no value");
            (Name == "--quiet" ? Options.Quiet : Options.Labels) = true;
            continue;
        }
        const auto Found = ValueOptions().find(Name);
        if (Found == ValueOptions().end())
            return Fail(Name.starts_with("-") ? "unknown option " + Name : "unexpected argument " + Name);
        if (!Value) {
            if (I + 1 >= Args.size())
                return Fail(Name + " needs a value");
            // The next argument is taken as the value whatever it looks like, and the loop then
            // steps past it: "--size --fps" is reported as a bad size.
            Value = Args[++I];
        }
        // An option given twice is set twice, so the last value holds.
        if (std::string Problem = Found->second(Options, *Value); !Problem.empty())
            return Fail(std::move(Problem));
    }
    // These checks wait for the end because options may come in any order: --fps can stand before
    // or after --gif.
    if (!Options.AnyOutput())
        return Fail("no output asked for: give at least one of --png, --gif, --video, --frames, --pdf");
    // The GIF has its own lower limit, so a rate refused here can be fine for a video alone.
    if (!Options.GifPath.empty() && Options.Fps > kMaxGifFps)
        return Fail("--fps " + std::to_string(Options.Fps) + ": a GIF shows at most " +
                    std::to_string(kMaxGifFps) + " frames a second");
    // A size that passed its own check can still grow past the limit once magnified, so the zoomed
    // sides are checked again.
    if (const QSize Zoomed = Options.ZoomedSize();
        Zoomed.width() > kMaxPictureSide || Zoomed.height() > kMaxPictureSide)
        return Fail("--zoom " + std::to_string(Options.Zoom) + ": the magnified picture, " +
                    std::to_string(Zoomed.width()) + "x" + std::to_string(Zoomed.height()) +
                    ", would be larger than " + std::to_string(kMaxPictureSide) + " pixels a side");
    Result.Options = Options;
    return Result;
}

std::string ExportUsage()
{
    // The defaults and limits are typed out here, not taken from the constants the parser uses, so
    // a change to one of those needs a change to this text as well.
    return "usage: torumika-export [--choice sin|cos] [--steps N] [--size WxH] [--fps N] [--repaint-ms X] "
           "[--quiet]\n"
           "                       [--labels] [--angle deg|rad] [--zoom N] [--hold S] [--lang en|ja]\n"
           "                       [--speed 1|1/2|1/4] [--theta DEG|Npi/M]\n"
           "                       [--png FILE] [--gif FILE] [--video FILE] [--frames DIR] [--pdf FILE]\n"
           "       torumika-export --help | --version\n"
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
           "                    on the worksheet's pictures at the stage each shows: degrees from 0\n"
           "                    to 360 (90, 45.5) or a fraction of pi up to 2pi (pi, 3pi/2, 2pi/3)\n"
           "  --png FILE        the picture after the last step\n"
           "  --gif FILE        the animation, looping\n"
           "  --video FILE      the animation as H.264 (.mp4) or VP9 (.webm)\n"
           "  --frames DIR      every repaint as DIR/frame-00001.png ... and DIR/timeline.csv\n"
           "  --pdf FILE        a worksheet: a labelled page per step, a table to fill in, the answers\n"
           "  -h, --help        show these options and end\n"
           "  --version         show the program's name and version and end\n";
}
