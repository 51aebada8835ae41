#pragma once

#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "ExportOptions.h"
#include "Exporter.h"

// The lesson as a user runs it in the window: the window sized so that the
// drawing control has Size, shown, the choice made, the step buttons clicked
// in turn. Each repaint takes a millisecond of the virtual clock.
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
    QString Out;
    QString Err;
};
TProgramRun RunProgram(const QStringList& Args, const QString& Folder);
QString ProgramPath();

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
