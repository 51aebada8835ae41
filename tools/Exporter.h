#pragma once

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

// The export was stopped by a signal; everything it had begun is removed.
struct TExportStopped {
    int Signal = 0;
};

// Refuses, before anything is done, what the run cannot do: two outputs
// that name one file or an output that cannot be made at the size asked for
// (TExportRefused), or more memory than the machine has free (TExportError).
void CheckExport(const TExportOptions& Options);

// Runs the lesson once and writes every output asked for, each in full or
// not at all. Needs the application object, on a platform that can show the
// lesson window (offscreen will do). Throws TExportError or TExportStopped.
TExportReport RunExport(const TExportOptions& Options, TProgress& Progress);

// From now on SIGINT, SIGTERM and SIGHUP stop a running export at its next
// frame rather than killing it with its temporary files left behind.
void InstallStopHandlers();
