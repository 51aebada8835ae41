#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QSize>

#include "OptionReader.h"
#include "Solve.h"
#include "Views.h"

// What one run of the exporter is asked to do.
struct TExportOptions {
    static constexpr int kDefaultSteps = 4;
    static constexpr int kDefaultFps = 50;
    static constexpr double kDefaultRepaintMs = 1.0;
    static constexpr double kDefaultHoldSeconds = 2.0;
    // The drawing control's size in the lesson window at its design size.
    static constexpr QSize kDesignSize{kPictureDesignSize.Width, kPictureDesignSize.Height};

    bool Cosine = false;
    int Steps = kDefaultSteps;
    QSize Size = kDesignSize;
    int Fps = kDefaultFps;
    double RepaintMs = kDefaultRepaintMs;
    bool Quiet = false;
    // The teaching layer over every exported picture, the pixel-for-pixel
    // magnification, how long animations rest on the picture each step
    // leaves, and whether angles read in radians rather than degrees.
    bool Labels = false;
    int Zoom = 1;
    double HoldSeconds = kDefaultHoldSeconds;
    bool AngleInRadians = false;
    // The lesson's pace: every frame one of kSlowdowns times as long as its
    // own (--speed 1, 1/2, 1/4); the rests after the steps keep their length.
    int Slowdown = 1;
    // The language of the captions, the labels and the worksheet: one the
    // catalogue holds ("ja", "en").
    std::string Language = "ja";
    // An angle set by hand, in radians from −4π to 4π: highlighted on the
    // picture and on the worksheet's pictures, at the stage each shows.
    std::optional<double> Theta;
    // Beside the lesson, on the picture and the worksheet's pictures: the
    // other curve (--both, after step 4) and the level line k (--level).
    TCompareChoice Compare;

    // The lesson's sound: as the video's sound track, and alone as a WAV
    // file.
    bool Sound = false;
    std::string WavPath;

    std::string PngPath;
    std::string GifPath;
    std::string VideoPath;
    std::string FramesDir;
    std::string PdfPath;

    bool AnyOutput() const;
    // The size of the exported pictures: Size magnified Zoom times.
    QSize ZoomedSize() const { return QSize(Size.width() * Zoom, Size.height() * Zoom); }
};

// The outcome of reading the command line: options to run with, a request
// for help or for the version, or the one-line description of what is wrong.
struct TParsedCommandLine {
    std::optional<TExportOptions> Options;
    bool HelpAsked = false;
    bool VersionAsked = false;
    std::string Error;
};

// The exporter's own options, each setting its field of Options.
std::vector<TOptionEntry> ExportOptionTable(TExportOptions& Options);

// Reads the arguments after the program name. Checks every value, and that
// at least one output is asked for, before anything is done.
TParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& Args);

// A level as --level takes it: a decimal number or an exact value written
// with sqrt ("1/2", "-sqrt3/2", "sqrt2/2", "0.25"), from -1 to 1; an exact
// value is that value to the last bit.
std::optional<double> ReadLevel(std::string_view Text);

// The synopsis and the options, for --help and after an error.
std::string ExportUsage();

// The largest side the exporter accepts. Beyond it the picture, its copies
// and the encoders' buffers would take gigabytes before the lesson starts.
inline constexpr int kMaxPictureSide = 16384;
// A GIF's delays count hundredths of a second, and browsers slow any delay
// shorter than two of them, so a GIF cannot show more than this.
inline constexpr int kMaxGifFps = 50;
inline constexpr int kMaxFps = 120;
// A repaint slower than this would turn the lesson into a slide show.
inline constexpr double kMaxRepaintMs = 1000.0;
// Beyond four times each pixel is a blotch rather than a thicker line.
inline constexpr int kMaxZoom = 4;
// Longer than a teacher would wait between two loops of an animation.
inline constexpr double kMaxHoldSeconds = 30.0;
