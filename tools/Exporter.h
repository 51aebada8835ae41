#pragma once

#include "ExportError.h"
#include "ExportOptions.h"
#include "Progress.h"

// What a finished export did, for the caller to report or check.
struct TExportReport {
    int Frames = 0;
    long long LessonMicros = 0;
    long long Samples = 0;
    int GifFrames = 0;
    int GifColours = 0;
};

// Options that CheckExport has passed: the only way to a run, so that every
// run is checked, and checked once.
class TCheckedExport {
public:
    const TExportOptions& Options() const { return FOptions; }

private:
    friend TCheckedExport CheckExport(const TExportOptions& Options);
    explicit TCheckedExport(const TExportOptions& Options) : FOptions(Options) {}
    TExportOptions FOptions;
};

// Refuses, before anything is done, what the run cannot do: two outputs
// that name one file or an output that cannot be made at the size asked for
// (TExportRefused), or more memory than the machine has free (TExportError).
[[nodiscard]] TCheckedExport CheckExport(const TExportOptions& Options);

// Runs the lesson once and writes every output asked for, each in full or
// not at all. Needs the application object (for the worksheet's fonts and
// the encoders); the lesson itself runs on the headless backend. Throws
// TExportError (a line for each problem: one that could not be undone is
// said after the failure that called for it) or TExportStopped.
TExportReport RunExport(const TCheckedExport& Checked, TProgress& Progress);

// From now on SIGINT, SIGTERM and SIGHUP stop a running export at its next
// frame rather than killing it with its temporary files left behind.
void InstallStopHandlers();
