// torumika-export: runs the lesson headless and writes what the window shows
// as a picture, an animation, a video, single frames or a handout.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "AtomicFile.h"
#include "ExportOptions.h"
#include "Exporter.h"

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

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> Args(argv + 1, argv + argc);
    const TParsedCommandLine Parsed = ParseExportCommandLine(Args);
    if (Parsed.HelpAsked) {
        std::fputs(ExportUsage().c_str(), stdout);
        return 0;
    }
    if (!Parsed.Options) {
        std::fprintf(stderr, "torumika-export: %s\n%s", Parsed.Error.c_str(), ExportUsage().c_str());
        return kExitUsage;
    }

    // No display is needed: the lesson window is shown off screen, unless
    // the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DefaultMessageHandler = qInstallMessageHandler(FilterQtMessages);
    int QtArgc = 1;
    QApplication Application(QtArgc, argv);
    InstallStopHandlers();

    TProgress Progress(!Parsed.Options->Quiet && TProgress::StandardErrorIsTerminal());
    try {
        RunExport(*Parsed.Options, Progress);
    } catch (const TExportError& Error) {
        Progress.Done();
        std::fprintf(stderr, "torumika-export: %s\n", Error.what());
        return kExitFailed;
    } catch (const TExportStopped& Stopped) {
        // Everything begun is removed by now: end as the signal would have.
        Progress.Done();
        std::signal(Stopped.Signal, SIG_DFL);
        std::raise(Stopped.Signal);
        return kExitFailed;
    }
    return 0;
}
