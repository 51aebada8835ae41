#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <QImage>
#include <QList>

#include "LessonRecorder.h"

// Writes every frame of the timeline as Folder/frame-00001.png ... and, at
// the end, Folder/timeline.csv with one line per frame: its number, the
// lesson time in seconds at which it appears, and its step.
//
// A lesson has thousands of frames, so they are stored with a palette of
// their exact colours (a quarter of the data to compress, nothing lost) and
// compressed on a second thread while the lesson goes on.
class TFramesWriter : public TFrameSink {
public:
    // Name is the output's name for messages.
    TFramesWriter(std::string Folder, std::string Name);
    ~TFramesWriter() override;

    void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                    const std::vector<TRect>& Changed) override;
    // Waits for the last frame to be written, then writes timeline.csv.
    void Finish();

    // The names an earlier run leaves in its folder.
    static bool IsOwnFile(const std::string& Name);
    static std::string FrameFileName(int Number);
    static constexpr const char* kTimelineName = "timeline.csv";

private:
    struct TJob {
        QImage Picture;
        std::string FileName;
    };

    void AddColours(const TBitmap& Picture, const TRect& Area);
    void Work();
    // Throws the failure the writing thread met, if any.
    void CheckFailure();

    std::string FFolder;
    std::string FName;
    std::string FTimeline;
    QList<QRgb> FColourTable;
    std::unordered_set<QRgb> FColours;

    std::mutex FMutex;
    std::condition_variable FJobReady;
    std::condition_variable FJobTaken;
    std::deque<TJob> FJobs;
    bool FClosing = false;
    bool FBusy = false;
    std::string FFailure;
    std::thread FWorker;
};
