#include "InputHold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointerEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

constexpr char kActsDuringStep[] = "torumikaActsDuringStep";

// The user's input, as the window system hands it to a window or the
// application to a widget. Enter and leave of a widget are the application's
// own doing and follow the input that causes them.
bool IsUserInput(QEvent::Type Type, bool ToWindow)
{
    switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
        return true;
    case QEvent::Enter:
    case QEvent::Leave:
        return ToWindow;
    default:
        return false;
    }
}

bool StartsGesture(QEvent::Type Type)
{
    return Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick || Type == QEvent::TouchBegin ||
           Type == QEvent::TabletPress;
}

bool EndsGesture(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::TabletRelease:
        return static_cast<const QSinglePointEvent&>(Event).buttons() == Qt::NoButton;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

// The widget that fills the window, or none (a window of the toolkit's own).
QWidget* WidgetOf(const QWindow& Window)
{
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (Top->windowHandle() == &Window)
            return Top;
    return nullptr;
}

} // namespace

TQtInputHold::TQtInputHold()
{
    ++FLiving;
    qApp->installEventFilter(this);
}

TQtInputHold::~TQtInputHold()
{
    qApp->removeEventFilter(this);
    --FLiving;
    // Handed on in the order given; the event loop delivers them once the
    // step's handler has returned.
    for (THeld& Held : FHeld)
        if (Held.Receiver)
            QCoreApplication::postEvent(Held.Receiver, Held.Event.release());
}

QEventLoop::ProcessEventsFlags TQtInputHold::WaitFlags()
{
    return FLiving > 0 ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

bool TQtInputHold::eventFilter(QObject* Receiver, QEvent* Event)
{
    const bool ToWindow = Receiver->isWindowType();
    if (!IsUserInput(Event->type(), ToWindow))
        return false;
    if (ToWindow) {
        if (PassesWindow(*static_cast<QWindow*>(Receiver), *Event))
            return false;
    } else if (!Receiver->isWidgetType() || ActsDuringStep(static_cast<QWidget*>(Receiver))) {
        return false;
    }
    FHeld.push_back({Receiver, std::unique_ptr<QEvent>(Event->clone())});
    return true;
}

// Whether input that the window system gives the window goes through now:
// keys when the focus is on a live widget (but not Tab, which would move the
// focus on among held controls), pointer input over a live widget.
bool TQtInputHold::PassesWindow(QWindow& Window, QEvent& Event)
{
    if (Event.type() == QEvent::KeyPress || Event.type() == QEvent::KeyRelease) {
        const int Key = static_cast<const QKeyEvent&>(Event).key();
        return Key != Qt::Key_Tab && Key != Qt::Key_Backtab && ActsDuringStep(QApplication::focusWidget());
    }
    if (!Event.isPointerEvent())
        return false;
    const auto& Pointer = static_cast<const QPointerEvent&>(Event);
    if (FGesture) {
        FGesture = !EndsGesture(Event);
        return true;
    }
    const QWidget* Top = WidgetOf(Window);
    if (!Top || Pointer.pointCount() == 0)
        return false;
    const QWidget* Under = Top->childAt(Pointer.points().front().position().toPoint());
    if (!ActsDuringStep(Under))
        return false;
    FGesture = StartsGesture(Event.type()) && !EndsGesture(Event);
    return true;
}

void SetActsDuringStep(QWidget& Widget, bool Live) { Widget.setProperty(kActsDuringStep, Live); }

bool ActsDuringStep(const QWidget* Widget)
{
    for (; Widget; Widget = Widget->parentWidget())
        if (Widget->property(kActsDuringStep).toBool())
            return true;
    return false;
}
