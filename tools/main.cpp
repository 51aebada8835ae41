// torumika-export: runs the lesson headless and writes what the window shows
// as a picture, an animation, a video, single frames or a handout.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "ExportError.h"
#include "ExportOptions.h"
#include "Exporter.h"
#include "StartupFailure.h"
#include "Texts.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

QtMessageHandler DefaultMessageHandler = nullptr;

// The offscreen platform remarks on things a headless run cannot have (a
// runtime folder, window size hints); those remarks would only break up the
// progress bar. Everything else goes through.
void FilterQtMessages(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    static const char* const kHarmless[] = {"This plugin does not support", "XDG_RUNTIME_DIR not set"};
    if (Type == QtWarningMsg)
        for (const char* Text : kHarmless)
            if (Message.contains(QLatin1String(Text)))
                return;
    DefaultMessageHandler(Type, Context, Message);
}

// Reports a failure, a line for each thing that went wrong; returns the
// exit status it ends with.
int Failed(const TExportError& Error)
{
    const std::string Message = Error.what();
    for (std::size_t Start = 0; Start <= Message.size();) {
        const std::size_t End = std::min(Message.find('\n', Start), Message.size());
        std::fprintf(stderr, "torumika-export: %s\n", Message.substr(Start, End - Start).c_str());
        Start = End + 1;
    }
    return dynamic_cast<const TExportRefused*>(&Error) ? kExitUsage : kExitFailed;
}

// Writes Text to standard output as this run's whole output: a failure to
// write it is a failure. Returns the exit status.
int Print(const std::string& Text)
{
    if (std::fputs(Text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "torumika-export: cannot write standard output: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> Args(argv + 1, argv + argc);
    const TParsedCommandLine Parsed = ParseExportCommandLine(Args);
    if (Parsed.HelpAsked)
        return Print(ExportUsage());
    if (Parsed.VersionAsked)
        return Print(std::string("torumika-export ") + TORUMIKA_VERSION + "\n");
    if (!Parsed.Options) {
        // What was given is quoted in it readably, on one line.
        std::fprintf(stderr, "torumika-export: %s\nTry 'torumika-export --help' for the options.\n",
                     Parsed.Error.c_str());
        return kExitUsage;
    }
    // A reader that goes away shows as a write error on that output, which
    // is reported, rather than killing the run.
    std::signal(SIGPIPE, SIG_IGN);
    SetLanguage(Parsed.Options->Language);

    // What cannot be done is refused before the toolkit starts.
    std::optional<TCheckedExport> Checked;
    try {
        Checked.emplace(CheckExport(*Parsed.Options));
    } catch (const TExportError& Error) {
        return Failed(Error);
    }

    // No display is needed: the lesson runs on the headless backend, and the
    // toolkit (for the worksheet's fonts) starts off screen, unless the user
    // chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DefaultMessageHandler = qInstallMessageHandler(FilterQtMessages);
    int QtArgc = 1;
    // A platform that cannot be started (no display to reach, no such
    // plugin) ends the run with one line rather than the toolkit's abort.
    auto StartupGuard = std::make_unique<TStartupFailureGuard>("torumika-export");
    QGuiApplication Application(QtArgc, argv);
    StartupGuard.reset();
    InstallStopHandlers();

    TProgress Progress(!Parsed.Options->Quiet && TProgress::StandardErrorIsTerminal());
    try {
        RunExport(*Checked, Progress);
    } catch (const TExportError& Error) {
        Progress.Done();
        return Failed(Error);
    } catch (const TExportStopped& Stopped) {
        // Everything begun is removed by now: end as the signal would have.
        Progress.Done();
        std::signal(Stopped.Signal, SIG_DFL);
        std::raise(Stopped.Signal);
        return kExitFailed;
    }
    return 0;
}
