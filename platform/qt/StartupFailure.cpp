#include "StartupFailure.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QString>

namespace {

struct THeldMessage {
    QtMsgType Type;
    std::string Category;
    QString Text;
};

std::string GuardedProgram;
// What the toolkit says while it starts, held back: on failure its first
// remark names the cause (the fatal message that follows only says that no
// platform could be started); on success it is passed on unchanged.
std::vector<THeldMessage> Held;
QtMessageHandler PreviousHandler = nullptr;

void CatchStartupFailure(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Type != QtFatalMsg) {
        Held.push_back({Type, Context.category ? Context.category : "", Message});
        return;
    }
    const QString Cause = Held.empty() ? Message : Held.front().Text;
    std::fprintf(stderr, "%s: cannot start: %s\n", GuardedProgram.c_str(),
                 Cause.section(QLatin1Char('\n'), 0, 0).simplified().toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

TStartupFailureGuard::TStartupFailureGuard(std::string Program)
{
    GuardedProgram = std::move(Program);
    Held.clear();
    FPrevious = qInstallMessageHandler(CatchStartupFailure);
    PreviousHandler = FPrevious;
}

TStartupFailureGuard::~TStartupFailureGuard()
{
    qInstallMessageHandler(FPrevious);
    for (const THeldMessage& Message : std::exchange(Held, {})) {
        const QMessageLogContext Context(nullptr, 0, nullptr, Message.Category.c_str());
        if (PreviousHandler)
            PreviousHandler(Message.Type, Context, Message.Text);
        else
            std::fprintf(stderr, "%s\n", Message.Text.toLocal8Bit().constData());
    }
    PreviousHandler = nullptr;
}
