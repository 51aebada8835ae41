#pragma once

#include <functional>

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// A private X server (Xvfb) with no window manager, and the tools a user's
// hands and eyes become in a test: xdotool to find windows and click, and
// ImageMagick's import to look at them. Windows are placed where the program
// puts them and have no frame, so window coordinates are client coordinates.
class TXSession {
public:
    // Starts Xvfb with one screen of ScreenSize at 24 bits a pixel. Valid()
    // tells whether it came up; Problem() says why not.
    explicit TXSession(QSize ScreenSize);
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    bool Valid() const { return !FDisplay.isEmpty(); }
    const QString& Problem() const { return FProblem; }

    // The environment for a program that should open its windows here.
    QProcessEnvironment Environment() const;

    // Runs one of the tools and returns what it wrote, without the final line
    // end; on failure
    // (or after TimeoutMs) returns nothing and keeps the reason in Problem().
    QString Tool(const QString& Program, const QStringList& Arguments, int TimeoutMs = kToolTimeoutMs);

    // The visible window that the process Pid shows, once it is shown.
    QString FindWindow(qint64 Pid, int TimeoutMs);
    QString WindowName(const QString& Window);
    QRect WindowGeometry(const QString& Window);
    // The window's contents as the screen shows them.
    QImage Grab(const QString& Window);
    // A left click at a point of the window.
    void Click(const QString& Window, QPoint At);
    // Starts openbox as Manager on this display and waits until it manages
    // the screen (it has announced itself on the root window); false if it
    // cannot be started or does not announce itself within TimeoutMs.
    bool StartWindowManager(QProcess& Manager, int TimeoutMs);

private:
    static constexpr int kToolTimeoutMs = 20000;
    static constexpr int kManagerPollMs = 100;

    QProcess FServer;
    QString FDisplay;
    QString FProblem;
};

// Looks whether Done holds every PollMs until it does (true) or TimeoutMs
// have passed (false).
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs, int PollMs);

// The program under test, started in a session and stopped when done.
class TProgramRun {
public:
    TProgramRun(TXSession& Session, const QString& Program, const QProcessEnvironment& Extra = {},
                const QStringList& Arguments = {});
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    QProcess& Process() { return FProcess; }
    bool Started() const { return FProcess.state() == QProcess::Running; }
    // What the program wrote to standard error so far.
    QString Errors();

private:
    QProcess FProcess;
};
