#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <QApplication>
#include <QIcon>

#include "FormMain.h"
#include "FrameCentring.h"
#include "FullScreenKeys.h"
#include "HighlightOverlay.h"
#include "LabelsOverlay.h"
#include "QtBackend.h"
#include "StartupFailure.h"
#include "StartupProbe.h"
#include "SystemClock.h"
#include "Texts.h"
#include "WindowGone.h"

namespace {

// The name of the installed desktop file, by which desktops match the window
// to its launcher and icon.
constexpr const char* kDesktopFileName = "io.github.torumika.Torumika";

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

// What the command line asks for, once the toolkit has taken its own options.
struct TOptions {
    bool Labels = false;
    bool FullScreen = false;
    // The language of the window's texts: the locale's unless --lang gives one.
    std::string_view Language = LanguageOfEnvironment();
};

// Reads the options; an unknown one is said in one line, and the program ends
// with exit code 2.
bool ReadOptions(int argc, char* argv[], TOptions& Options)
{
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--labels") == 0) {
            Options.Labels = true;
        } else if (std::strcmp(argv[I], "--fullscreen") == 0) {
            Options.FullScreen = true;
        } else if (std::strcmp(argv[I], "--lang") == 0 || std::strncmp(argv[I], "--lang=", 7) == 0) {
            const char* Value = argv[I][6] == '=' ? argv[I] + 7 : (I + 1 < argc ? argv[++I] : nullptr);
            if (!Value) {
                std::fprintf(stderr, "torumika: --lang needs a language: en or ja\n");
                return false;
            }
            if (!SetLanguage(Value)) {
                std::fprintf(stderr, "torumika: --lang %s: choose en or ja\n", Value);
                return false;
            }
            Options.Language = Language();
        } else {
            std::fprintf(stderr, "torumika: unknown option '%s' (usage: torumika [--labels] [--lang en|ja])\n",
                         argv[I]);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!DisplayReachable()) {
        std::fprintf(
            stderr, "torumika: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return 1;
    }
    // The window keeps the toolkit's own look on every desktop. A desktop's
    // theme plugin would otherwise be loaded into the program (GTK's, on
    // GNOME: twice the memory of the whole lesson, and a slower start) for
    // dialogs and styling that the lesson does not use.
    QApplication::setDesktopSettingsAware(false);
    auto Guard = std::make_unique<TStartupFailureGuard>("torumika");
    QApplication Application(argc, argv);
    Guard.reset();
    TOptions Options;
    if (!ReadOptions(argc, argv, Options))
        return 2;
    SetLanguage(Options.Language);
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    TSystemClock Clock;
    TFormMain FormMain(Clock);
    TLabelsOverlay Labels(*FormMain.QuorImage);
    FormMain.SetLabelsOverlay(&Labels);
    THighlightOverlay Highlight(*FormMain.QuorImage);
    FormMain.Lesson().AttachOverlay(Highlight);
    if (Options.Labels)
        FormMain.ShowLabels(true);
    QWidget& Window = *QtWidget(FormMain);
    TStartupProbe::WatchIfAsked(Window);
    const TWindowGoneWatch WindowGone(Window);
    TFrameCentring::Watch(Window);
    TFullScreenKeys::Attach(Window);
    if (Options.FullScreen)
        Window.setWindowState(Window.windowState() | Qt::WindowFullScreen);
    FormMain.Show();
    return Application.exec();
}
