/*
 * Runs a private Xvfb display for end-to-end tests, starts programs on it, and observes and clicks
 * their windows through command-line tools. The session's constructor learns the display number
 * from the server, and Environment() passes it to each process started afterwards. A test
 * typically starts a program, polls FindWindow() with its process id, and hands the returned
 * window id to the naming, geometry, grabbing and clicking calls. Failures in the session's start,
 * its tool runs and its window search leave their reason in FProblem. The calls block the calling
 * thread, with no event loop needed.
 */
#include "XSession.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr int kServerStartMs = 10000;
constexpr int kStopMs = 5000;
constexpr int kSearchPollMs = 50;

} // namespace

// Both early returns leave FDisplay empty, which is what makes Valid() false; it is set only once
// the whole number has been read.
TXSession::TXSession(QSize ScreenSize)
{
    // -displayfd: the server picks a free display itself and writes its
    // number to standard output, so that parallel tests never collide.
    FServer.setProgram(QStringLiteral("Xvfb"));
    FServer.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(ScreenSize.width()).arg(ScreenSize.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    FServer.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output carries the display number, so the server's messages are kept out of it and
    // discarded.
    FServer.setStandardErrorFile(QProcess::nullDevice());
    FServer.start();
    if (!FServer.waitForStarted(kServerStartMs)) {
        FProblem = QStringLiteral("Xvfb cannot be started: ") + FServer.errorString();
        return;
    }
    QElapsedTimer Waited;
    Waited.start();
    QByteArray Number;
    // Output can arrive in pieces, and only the newline proves the number complete: a lone "1"
    // might be the start of "12\n". That finished reply becomes display ":12".
    while (!Number.contains('\n') && Waited.elapsed() < kServerStartMs) {
        if (FServer.waitForReadyRead(kServerStartMs))
            Number += FServer.readAllStandardOutput();
        if (FServer.state() != QProcess::Running)
            break;
    }
    if (!Number.contains('\n')) {
        FProblem = QStringLiteral("Xvfb did not report its display");
        return;
    }
    FDisplay = QStringLiteral(":") + QString::fromLatin1(Number.trimmed());
}

TXSession::~TXSession()
{
    if (FServer.state() == QProcess::NotRunning)
        return;
    FServer.terminate();
    if (!FServer.waitForFinished(kStopMs))
        FServer.kill();
    // Returns at once if the server ended after terminate(); after kill() it gives the process
    // time to be reaped.
    FServer.waitForFinished(kStopMs);
}

QProcessEnvironment TXSession::Environment() const
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // The test program itself runs offscreen; what it starts must not.
    Environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Without this, a toolkit that prefers Wayland could open its windows on the developer's
    // desktop instead of this display.
    Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Environment.insert(QStringLiteral("DISPLAY"), FDisplay);
    return Environment;
}

QString TXSession::Tool(const QString& Program, const QStringList& Arguments, int TimeoutMs)
{
    QProcess Process;
    Process.setProcessEnvironment(Environment());
    Process.start(Program, Arguments);
    // Also false when the program could not be started at all; errorString() tells that apart from
    // a timeout.
    if (!Process.waitForFinished(TimeoutMs)) {
        FProblem = Program + QStringLiteral(" did not finish: ") + Process.errorString();
        Process.kill();
        Process.waitForFinished(kStopMs);
        return {};
    }
    // The exit code means something only after a normal exit, so the status is tested first. An
    // empty result may also be a success without output, and FProblem is not cleared by later
    // successes.
    if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
        FProblem =
            Program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(Process.readAllStandardError());
        return {};
    }
    // Only the line end goes: a window name may begin with an ideographic space.
    QString Output = QString::fromUtf8(Process.readAllStandardOutput());
    while (Output.endsWith(QLatin1Char('\n')))
        Output.chop(1);
    return Output;
}

QString TXSession::FindWindow(qint64 Pid, int TimeoutMs)
{
    QElapsedTimer Waited;
    Waited.start();
    // Searches at least once, even with a TimeoutMs of 0. The limit is checked only between
    // searches, so a slow xdotool can overrun it.
    do {
        // Tool() is not used here because it would record every search without a match as a
        // problem.
        QProcess Search;
        Search.setProcessEnvironment(Environment());
        Search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(Pid)});
        Search.waitForFinished(kToolTimeoutMs);
        // xdotool fails while nothing matches yet.
        const QString Found = QString::fromUtf8(Search.readAllStandardOutput()).trimmed();
        // With several matches, one id per line, the first is taken.
        if (!Found.isEmpty())
            return Found.section(QLatin1Char('\n'), 0, 0);
        QThread::msleep(kSearchPollMs);
    } while (Waited.elapsed() < TimeoutMs);
    FProblem = QStringLiteral("no window of process %1 was shown").arg(Pid);
    return {};
}

QString TXSession::WindowName(const QString& Window)
{
    return Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), Window});
}

QRect TXSession::WindowGeometry(const QString& Window)
{
    // Lines of the form X=133, Y=183, WIDTH=1013, HEIGHT=657.
    const QString Shell = Tool(QStringLiteral("xdotool"),
                               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window});
    // Moving an edge keeps the size and setting the size keeps the top left corner, so the lines
    // may come in any order. X=133 with WIDTH=1013 gives left 133 and right 1145, as QRect counts
    // the last pixel. If the tool fails, the rectangle stays null.
    QRect Geometry;
    for (const QString& Line : Shell.split(QLatin1Char('\n'))) {
        const QString Name = Line.section(QLatin1Char('='), 0, 0);
        const int Value = Line.section(QLatin1Char('='), 1).toInt();
        if (Name == QLatin1String("X"))
            Geometry.moveLeft(Value);
        else if (Name == QLatin1String("Y"))
            Geometry.moveTop(Value);
        else if (Name == QLatin1String("WIDTH"))
            Geometry.setWidth(Value);
        else if (Name == QLatin1String("HEIGHT"))
            Geometry.setHeight(Value);
    }
    return Geometry;
}

QImage TXSession::Grab(const QString& Window)
{
    // The PNG is binary, so it cannot go through Tool(), which decodes UTF-8 and cuts trailing
    // newlines.
    QProcess Import;
    Import.setProcessEnvironment(Environment());
    Import.start(QStringLiteral("import"),
                 {QStringLiteral("-silent"), QStringLiteral("-window"), Window, QStringLiteral("png:-")});
    if (!Import.waitForFinished(kToolTimeoutMs) || Import.exitCode() != 0) {
        FProblem = QStringLiteral("import failed: ") + QString::fromLocal8Bit(Import.readAllStandardError());
        return {};
    }
    QImage Shot = QImage::fromData(Import.readAllStandardOutput(), "PNG");
    // One fixed pixel format lets callers compare shots whatever colour type the PNG had; a null
    // image stays null.
    return Shot.convertToFormat(QImage::Format_RGB32);
}

void TXSession::Click(const QString& Window, QPoint At)
{
    // Read anew for each click, since the window may have moved. For a window at (133, 183), the
    // point (10, 20) is clicked at (143, 203) on the screen.
    const QRect Geometry = WindowGeometry(Window);
    const QPoint Screen = Geometry.topLeft() + At;
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(Screen.x()),
                                     QString::number(Screen.y()), QStringLiteral("click"),
                                     QStringLiteral("1")});
}

TProgramRun::TProgramRun(TXSession& Session, const QString& Program, const QProcessEnvironment& Extra,
                         const QStringList& Arguments)
{
    QProcessEnvironment Environment = Session.Environment();
    // Inserted last, so Extra wins over the session's value for the same variable.
    Environment.insert(Extra);
    FProcess.setProcessEnvironment(Environment);
    FProcess.setProgram(Program);
    FProcess.setArguments(Arguments);
    FProcess.start();
    FProcess.waitForStarted(kServerStartMs);
}

TProgramRun::~TProgramRun()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.kill();
    FProcess.waitForFinished(kStopMs);
}

// Done is called on the calling thread, with a sleep after each false result. With TimeoutMs 100
// and PollMs 40, a quick Done is asked at about 0, 40 and 80 ms; with TimeoutMs 0 it is never
// asked.
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs, int PollMs)
{
    QElapsedTimer Waited;
    Waited.start();
    while (Waited.elapsed() < TimeoutMs) {
        if (Done())
            return true;
        QThread::msleep(PollMs);
    }
    return false;
}

// Reading empties the buffer, so a second call returns only what arrived after the first.
QString TProgramRun::Errors() { return QString::fromLocal8Bit(FProcess.readAllStandardError()); }

bool TXSession::StartWindowManager(QProcess& Manager, int TimeoutMs)
{
    Manager.setProcessEnvironment(Environment());
    Manager.start(QStringLiteral("openbox"), {});
    if (!Manager.waitForStarted())
        return false;
    QElapsedTimer Waited;
    Waited.start();
    while (Waited.elapsed() < TimeoutMs) {
        // The text is checked because xprop also exits normally when the property is not set.
        if (Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id")))
            return true;
        QThread::msleep(kManagerPollMs);
    }
    return false;
}
