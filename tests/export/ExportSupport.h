#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "ExportOptions.h"
#include "Exporter.h"

// The lesson as a user runs it in the window, on the headless backend: the
// window sized so that the drawing control has Size, shown and painted, the
// choice made, the step buttons clicked in turn. Each repaint takes a
// millisecond of the virtual clock. The pictures are taken at the repaints
// and after each step, not from the moments the lesson reports.
struct TWindowRun {
    std::vector<QImage> PictureAfterStep;
    std::vector<int> RepaintsOfStep;
    // Of every KeepEvery-th forced repaint of each step: (step, repaint
    // index within the step from 0, picture).
    struct TKept {
        int Step;
        int Index;
        QImage Picture;
    };
    std::vector<TKept> Kept;
};
TWindowRun RunInWindow(bool Cosine, QSize Size, int Steps, int KeepEvery = 0);

// Runs the exporter's work in this process, without a progress bar.
TExportReport ExportHere(const TExportOptions& Options);

// Runs the torumika-export program in Folder and waits for it.
struct TProgramRun {
    int ExitCode = -1;
    bool Crashed = false;
    // The signal that ended it, when one did (RunRaw only).
    int Signal = 0;
    QString Out;
    QString Err;
};
TProgramRun RunProgram(const QStringList& Args, const QString& Folder);
QString ProgramPath();

// A run of the program with its arguments as bytes, as a shell passes them,
// and what the child changes about itself before it starts.
struct TRawRun {
    std::vector<std::string> Args;
    std::string Folder;
    // Variables set for the child; an empty value is set as empty.
    std::vector<std::pair<std::string, std::string>> Environment = {};
    // Where standard output goes; empty: it is captured.
    std::string StandardOutput = {};
    // Largest file the child may write, in bytes (writes beyond fail), and
    // its address space; 0: unlimited.
    std::size_t FileSizeLimit = 0;
    std::size_t AddressSpaceLimit = 0;
};
TProgramRun RunRaw(const TRawRun& Run);

// Whole files as bytes, under names that are bytes.
void WriteBytes(const std::string& Path, const std::string& Bytes);
std::string ReadBytes(const std::string& Path);

// One line of timeline.csv.
struct TTimelineRow {
    int Frame = 0;
    long long Micros = 0;
    int Step = 0;
};
std::vector<TTimelineRow> ReadTimeline(const QString& Path);

// A GIF decoded by giflib, each frame laid over the ones before it.
struct TGifFrame {
    QImage Picture;
    int DelayCs = 0;
    QRect Area;
};
struct TDecodedGif {
    QSize Size;
    bool Loops = false;
    std::vector<TGifFrame> Frames;
    std::string Error;
};
TDecodedGif DecodeGif(const QString& Path);

// Names of the files in Folder, sorted.
QStringList FilesIn(const QString& Folder);

// The picture in a PNG, as 32-bit pixels for comparing with the window's.
QImage ReadPicture(const QString& Path);
