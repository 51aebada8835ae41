#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "FormMain.h"

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead.
bool DisplayReachable()
{
    const auto Set = [](const char* Name) {
        const char* Value = std::getenv(Name);
        return Value && *Value;
    };
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    if (!DisplayReachable()) {
        std::fprintf(stderr, "torumika: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return 1;
    }
    QApplication Application(argc, argv);
    TSystemClock Clock;
    TFormMain FormMain(Clock);
    FormMain.show();
    return Application.exec();
}
