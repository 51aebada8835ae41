// torumika: the desktop program body. Reads the command line, then opens the
// lesson window on the Qt backend, and runs it with the window's loop.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QApplication>
#include <QIcon>

#include "CommandLine.h"
#include "FormMain.h"
#include "FrameCentring.h"
#include "FrameTimer.h"
#include "FullScreenKeys.h"
#include "KeysHelp.h"
#include "LessonWindow.h"
#include "QtBackend.h"
#include "QtSound.h"
#include "StartupFailure.h"
#include "StartupProbe.h"
#include "SystemClock.h"
#include "Texts.h"
#include "WindowGone.h"

namespace {

// The name of the installed desktop file, by which desktops match the window
// to its launcher and icon.
constexpr const char* kDesktopFileName = "io.github.torumika.Torumika";

// The exit statuses besides 0: the window could not be opened (or the help or
// version could not be written), and a command line refused.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Qt aborts when it cannot reach a display; say so plainly instead.
bool DisplayReachable()
{
    const auto Set = [](const char* Name) {
        const char* Value = std::getenv(Name);
        return Value && *Value;
    };
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// The program's icon as drawn, pixel for pixel: the 32 x 32 main icon and its
// 16 x 16 sibling for title bars and task lists.
QIcon ProgramIcon()
{
    QIcon Icon;
    Icon.addFile(QStringLiteral(":/icons/torumika-32.xpm"), QSize(32, 32));
    Icon.addFile(QStringLiteral(":/icons/torumika-16.xpm"), QSize(16, 16));
    return Icon;
}

// Writes Text to standard output as this run's whole output: a failure to
// write it is a failure. Returns the exit status.
int Print(const std::string& Text)
{
    if (std::fputs(Text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "torumika: cannot write standard output: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line is the program's alone: it is read before the toolkit
    // starts, and the toolkit is given none of it.
    const TCommandLine CommandLine = ReadCommandLine(argc, argv);
    switch (CommandLine.Action) {
    case TCommandLine::TAction::ShowHelp:
        return Print(Usage());
    case TCommandLine::TAction::ShowVersion:
        return Print(VersionLine());
    case TCommandLine::TAction::Refuse:
        std::fprintf(stderr, "torumika: %s\n", RefusalLine(CommandLine.Refusal).c_str());
        return kExitUsage;
    case TCommandLine::TAction::OpenWindow:
        break;
    }
    const TOptions& Options = CommandLine.Options;
    if (!DisplayReachable()) {
        std::fprintf(
            stderr, "torumika: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return kExitFailed;
    }
    // The window keeps the toolkit's own look on every desktop. A desktop's
    // theme plugin would otherwise be loaded into the program (GTK's, on
    // GNOME: twice the memory of the whole lesson, and a slower start) for
    // dialogs and styling that the lesson does not use.
    QApplication::setDesktopSettingsAware(false);
    auto Guard = std::make_unique<TStartupFailureGuard>("torumika");
    int ToolkitArgc = 1;
    QApplication Application(ToolkitArgc, argv);
    Guard.reset();
    SetLanguage(Options.Language);
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    TSystemClock Clock;
    TLessonWindow Lesson(Clock, {.Labels = Options.Labels,
                                 .LargeLabels = Options.LargeLabels,
                                 .AngleInRadians = Options.AngleInRadians});
    TFormMain& FormMain = Lesson.Form;
    // The sound plays through the platform's audio output once "音" is
    // checked; nothing of it is made before. The output renders on its own
    // thread, and rests in a long silence until the lesson next sounds.
    TSharedSoundOutput Sound(Lesson.SharedSound, Lesson.Sound.Rate());
    Lesson.OnSound = [&Sound](bool On) { Sound.Output.SetOn(On); };
    if (Options.Sound)
        FormMain.ShowSound(true);
    // The window's loop draws a step's frames as they fall due.
    TQtFrameTimer Frames(Clock);
    Frames.Drive(FormMain);
    QWidget& Window = *QtWidget(FormMain);
    TStartupProbe::WatchIfAsked(Window);
    const TWindowGoneWatch WindowGone(Window);
    TFrameCentring::Watch(Window);
    TFullScreenKeys::Attach(Window, [&FormMain] { return FormMain.HideHighlight(); });
    TKeysHelp::Attach(Window, FormMain);
    if (Options.FullScreen)
        Window.setWindowState(Window.windowState() | Qt::WindowFullScreen);
    FormMain.Show();
    return Application.exec();
}
