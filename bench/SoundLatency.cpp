// The curve heard in the window, on the real clock through PulseAudio:
// how soon each moment the lesson shows reaches the audio device (from the
// moment drawn to its samples leaving the sound library's buffer), and what
// the sound costs: each step's wall time and the process's processor share
// with "音" off and on.
//
//   sound_latency        steps 1 to 4 with the sine, sound off, then on
//
// Needs a sound device (a PulseAudio server with a null sink will do); with
// none it says so and ends with status 2. How long the device took to start
// taking samples is said apart ("start:"); the moments are timed once it
// has. The last lines:
//   latency: moments=N pulls=P median_ms=M p99_ms=Q worst_ms=W
//   cost: step2_growth=G2 step3_growth=G3 step4_growth=G4 cpu_share_off=A cpu_share_on=B
//   threads: main_off=A main_on=B others_on=C (the share of the window's own
//            thread, and of the sound library's; the sound server is another
//            process and counts in neither)
//   rest: resting=1 after_ms=T writes_while_resting=0 wake_ms=L (the stream
//         rests in the silence after the steps; θ set by hand wakes it, its
//         sound leaving the buffer L ms after the move)

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "FormMain.h"
#include "FrameTimer.h"
#include "LessonWindow.h"
#include "QtBackend.h"
#include "QtSound.h"
#include "SystemClock.h"

namespace {

double ProcessCpuSeconds()
{
    timespec Time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1e-9;
}

// Each thread's time on a processor so far, in seconds, by its id: the
// window's own thread and those the sound library starts apart.
std::map<long, double> ThreadCpuSeconds()
{
    std::map<long, double> Seconds;
    std::error_code Error;
    for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task", Error)) {
        std::ifstream Stat(Task.path() / "schedstat");
        long long OnCpuNs = 0;
        if (Stat >> OnCpuNs)
            Seconds[std::stol(Task.path().filename().string())] = static_cast<double>(OnCpuNs) * 1e-9;
    }
    return Seconds;
}

// The time the window's own thread and the others spent between two counts.
struct TThreadShare {
    double Main = 0;
    double Others = 0;
};

TThreadShare Spent(const std::map<long, double>& Before, const std::map<long, double>& After)
{
    TThreadShare Share;
    const long Main = static_cast<long>(getpid());
    for (const auto& [Id, Seconds] : After) {
        const auto Was = Before.find(Id);
        const double Used = Seconds - (Was == Before.end() ? 0.0 : Was->second);
        (Id == Main ? Share.Main : Share.Others) += Used;
    }
    return Share;
}

// The times the lesson showed its moments, on one clock with the device's
// pulls.
class TMomentTimes : public TLessonListener {
public:
    explicit TMomentTimes(QElapsedTimer& Clock) : FClock(Clock) {}
    void MomentShown(const TLessonMoment& Moment) override
    {
        if (Recording && !Moment.Finished && Moment.Step >= 2)
            Shown.push_back(FClock.nsecsElapsed());
    }
    bool Recording = false;
    std::vector<qint64> Shown;

private:
    QElapsedTimer& FClock;
};

struct TPull {
    qint64 At;
    long long QueuedFrames;
};

void ClickStep(TFormMain& Form, TButton& Button)
{
    QtButton(Button)->click();
    while (Form.StepRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    TSystemClock Clock;
    TLessonWindow Lesson(Clock);
    TFormMain& Form = Lesson.Form;
    TQtFrameTimer Frames(Clock);
    Frames.Drive(Form);
    QElapsedTimer Elapsed;
    Elapsed.start();
    TMomentTimes Times(Elapsed);
    Form.Lesson().SetListener(&Times);
    // Written on the output's thread while the sound plays, read on this one
    // once it is off.
    std::vector<TPull> Pulls;
    std::atomic<std::size_t> PullCount = 0;
    std::atomic<bool> Pulling = false;
    TSharedSoundOutput Shared(Lesson.SharedSound, Lesson.Sound.Rate());
    TQtSoundOutput& Sound = Shared.Output;
    Sound.OnPulled = [&](int, long long Queued) {
        if (Pulling) {
            Pulls.push_back({Elapsed.nsecsElapsed(), Queued});
            ++PullCount;
        }
    };
    Lesson.OnSound = [&Sound](bool On) { Sound.SetOn(On); };
    Form.Show();
    QCoreApplication::processEvents();

    TButton* Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
    double Wall[2][5] = {};
    double Cpu[2] = {};
    TThreadShare Threads[2];
    double WallAll[2] = {};
    for (const int On : {0, 1}) {
        Form.ShowSound(On != 0);
        if (On && !Sound.Playing()) {
            std::fprintf(stderr, "sound_latency: no sound device to play on\n");
            return 2;
        }
        // Let the device start: until it takes samples a second time after
        // the first fill (a sound server may take a second or more to wake
        // its device), then a little longer.
        QElapsedTimer Settle;
        Settle.start();
        Pulling = On != 0;
        while (On && PullCount < 2 && Settle.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (On)
            std::printf("start: device_takes_after_ms=%lld\n", static_cast<long long>(Settle.elapsed()));
        const qint64 Until = Settle.elapsed() + 300;
        while (Settle.elapsed() < Until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Pulling = false;
        Sound.SetOn(false);
        Pulls.clear();
        PullCount = 0;
        Pulling = On != 0;
        Sound.SetOn(On != 0);
        Times.Recording = On != 0;
        for (int Step = 1; Step <= 4; ++Step) {
            const double CpuBefore = ProcessCpuSeconds();
            const auto ThreadsBefore = ThreadCpuSeconds();
            const qint64 Before = Elapsed.nsecsElapsed();
            ClickStep(Form, *Buttons[Step - 1]);
            Wall[On][Step] = static_cast<double>(Elapsed.nsecsElapsed() - Before) * 1e-9;
            WallAll[On] += Wall[On][Step];
            Cpu[On] += ProcessCpuSeconds() - CpuBefore;
            const TThreadShare Used = Spent(ThreadsBefore, ThreadCpuSeconds());
            Threads[On].Main += Used.Main;
            Threads[On].Others += Used.Others;
            std::printf("step: sound=%s step=%d wall_s=%.3f\n", On ? "on" : "off", Step, Wall[On][Step]);
        }
        Times.Recording = false;
        Pulling = false;
    }
    // In the silence after the steps the stream rests: nothing is written
    // while it does. Then θ set by hand wakes it: how soon its sound leaves
    // the buffer, counted as for the moments.
    const auto Wait = [](int Ms) {
        QEventLoop Loop;
        QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
        Loop.exec();
    };
    QElapsedTimer Quiet;
    Quiet.start();
    while (!Sound.Resting() && Quiet.elapsed() < 5000)
        Wait(10);
    const qint64 RestsAfter = Quiet.elapsed();
    const bool Rested = Sound.Resting();
    // Resting, the output writes nothing: its pulls during the steps are
    // read here.
    const std::vector<TPull> StepPulls = Pulls;
    const std::size_t AtRest = PullCount;
    Wait(500);
    const std::size_t WhileResting = PullCount - AtRest;
    Pulls.clear();
    PullCount = 0;
    Pulling = true;
    const qint64 Moved = Elapsed.nsecsElapsed();
    QtSlider(*Form.TrackBarTheta)->setValue(QtSlider(*Form.TrackBarTheta)->value() + 30);
    while (PullCount == 0 && Elapsed.nsecsElapsed() - Moved < 1000000000LL)
        Wait(1);
    Pulling = false;
    // Nothing is written any more once the sound is off.
    Form.ShowSound(false);
    std::printf("rest: resting=%d after_ms=%lld writes_while_resting=%zu wake_ms=%.2f\n", Rested ? 1 : 0,
                static_cast<long long>(RestsAfter), WhileResting,
                Pulls.empty()
                    ? -1.0
                    : static_cast<double>(Pulls[0].At - Moved) * 1e-6 +
                          1000.0 * static_cast<double>(Pulls[0].QueuedFrames) / Lesson.Sound.Rate());
    // Each moment reaches the device with the first pull after it, behind
    // what the device's buffer still held then.
    std::vector<double> Latencies;
    std::size_t Next = 0;
    for (const qint64 Shown : Times.Shown) {
        while (Next < StepPulls.size() && StepPulls[Next].At < Shown)
            ++Next;
        if (Next == StepPulls.size())
            break;
        Latencies.push_back(static_cast<double>(StepPulls[Next].At - Shown) * 1e-6 +
                            1000.0 * static_cast<double>(StepPulls[Next].QueuedFrames) / Lesson.Sound.Rate());
    }
    std::vector<double> Sorted = Latencies;
    std::sort(Sorted.begin(), Sorted.end());
    const double P99 = Sorted.empty() ? 0.0 : Sorted[std::min(Sorted.size() - 1, Sorted.size() * 99 / 100)];
    const auto Late = std::count_if(Sorted.begin(), Sorted.end(), [](double Ms) { return Ms > 30; });
    std::printf("latency: moments=%zu pulls=%zu median_ms=%.2f p99_ms=%.2f worst_ms=%.2f over_30ms=%td\n",
                Latencies.size(), StepPulls.size(), Median(Latencies), P99,
                Sorted.empty() ? 0.0 : Sorted.back(), Late);
    std::printf("cost: step2_growth=%.4f step3_growth=%.4f step4_growth=%.4f cpu_share_off=%.4f "
                "cpu_share_on=%.4f\n",
                Wall[1][2] / Wall[0][2] - 1, Wall[1][3] / Wall[0][3] - 1, Wall[1][4] / Wall[0][4] - 1,
                Cpu[0] / WallAll[0], Cpu[1] / WallAll[1]);
    std::printf("threads: main_off=%.4f others_off=%.4f main_on=%.4f others_on=%.4f\n",
                Threads[0].Main / WallAll[0], Threads[0].Others / WallAll[0], Threads[1].Main / WallAll[1],
                Threads[1].Others / WallAll[1]);
    return 0;
}
