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
    return Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick ||
           Type == QEvent::TouchBegin || Type == QEvent::TabletPress;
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

using TPointPlace = TQtInputHold::TPointPlace;
using TPlacer = TQtInputHold::TPlacer;

// A maker of an event equal to Event that shares nothing with it, its points
// put where the placer says. A pointer event is built from its values at the
// time it is made, as the window system integration builds one; any other
// event is copied.
std::function<std::unique_ptr<QEvent>(const TPlacer&)> Rebuilder(const QEvent& Event)
{
    const auto Stamped = [](std::unique_ptr<QEvent> Made, quint64 Timestamp) {
        static_cast<QInputEvent&>(*Made).setTimestamp(Timestamp);
        return Made;
    };
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto& M = static_cast<const QMouseEvent&>(Event);
        return [=, Type = M.type(), Was = TPointPlace{M.position(), M.scenePosition(), M.globalPosition()},
                Button = M.button(), Buttons = M.buttons(), Modifiers = M.modifiers(), Source = M.source(),
                Device = M.pointingDevice(), Timestamp = M.timestamp()](const TPlacer& Place) {
            const TPointPlace At = Place(Was);
            return Stamped(std::make_unique<QMouseEvent>(Type, At.Local, At.Scene, At.Global, Button, Buttons,
                                                         Modifiers, Source, Device),
                           Timestamp);
        };
    }
    case QEvent::Enter:
        if (Event.isPointerEvent()) {
            const auto& E = static_cast<const QEnterEvent&>(Event);
            return [=, Was = TPointPlace{E.position(), E.scenePosition(), E.globalPosition()},
                    Device = E.pointingDevice(), Timestamp = E.timestamp()](const TPlacer& Place) {
                const TPointPlace At = Place(Was);
                return Stamped(std::make_unique<QEnterEvent>(At.Local, At.Scene, At.Global, Device),
                               Timestamp);
            };
        }
        break;
    case QEvent::Wheel: {
        const auto& W = static_cast<const QWheelEvent&>(Event);
        return [=, Was = TPointPlace{W.position(), W.scenePosition(), W.globalPosition()},
                Pixels = W.pixelDelta(), Angle = W.angleDelta(), Buttons = W.buttons(),
                Modifiers = W.modifiers(), Phase = W.phase(), Inverted = W.inverted(),
                Device = W.pointingDevice(), Timestamp = W.timestamp()](const TPlacer& Place) {
            const TPointPlace At = Place(Was);
            return Stamped(std::make_unique<QWheelEvent>(At.Local, At.Global, Pixels, Angle, Buttons,
                                                         Modifiers, Phase, Inverted,
                                                         Qt::MouseEventNotSynthesized, Device),
                           Timestamp);
        };
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        const auto& T = static_cast<const QTabletEvent&>(Event);
        return
            [=, Type = T.type(), Device = T.pointingDevice(),
             Was = TPointPlace{T.position(), T.scenePosition(), T.globalPosition()}, Pressure = T.pressure(),
             XTilt = T.xTilt(), YTilt = T.yTilt(), Tangential = T.tangentialPressure(),
             Rotation = T.rotation(), Z = T.z(), Modifiers = T.modifiers(), Button = T.button(),
             Buttons = T.buttons(), Timestamp = T.timestamp()](const TPlacer& Place) {
                const TPointPlace At = Place(Was);
                return Stamped(std::make_unique<QTabletEvent>(Type, Device, At.Local, At.Global, Pressure,
                                                              float(XTilt), float(YTilt), float(Tangential),
                                                              Rotation, float(Z), Modifiers, Button, Buttons),
                               Timestamp);
            };
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const auto& T = static_cast<const QTouchEvent&>(Event);
        struct TTouchPoint {
            int Id;
            QEventPoint::State State;
            TPointPlace Was;
        };
        std::vector<TTouchPoint> Points;
        for (const QEventPoint& Point : T.points())
            Points.push_back({Point.id(),
                              Point.state(),
                              {Point.position(), Point.scenePosition(), Point.globalPosition()}});
        return [=, Type = T.type(), Device = T.pointingDevice(), Modifiers = T.modifiers(),
                Timestamp = T.timestamp()](const TPlacer& Place) {
            QList<QEventPoint> Placed;
            for (const TTouchPoint& Point : Points) {
                const TPointPlace At = Place(Point.Was);
                Placed.append(QEventPoint(Point.Id, Point.State, At.Scene, At.Global));
            }
            return Stamped(std::make_unique<QTouchEvent>(Type, Device, Modifiers, Placed), Timestamp);
        };
    }
    default:
        break;
    }
    std::shared_ptr<const QEvent> Copy(Event.clone());
    return [Copy](const TPlacer&) { return std::unique_ptr<QEvent>(Copy->clone()); };
}

// Where a point lies along one axis of a control now, at the same share of
// its length as it lay along the control's length then.
double Along(double At, double WasStart, double WasLength, double NowStart, double NowLength)
{
    if (WasLength <= 0 || WasLength == NowLength)
        return NowStart + (At - WasStart);
    return NowStart + (At - WasStart) * NowLength / WasLength;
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
    // step's handler has returned, each built just before it is delivered,
    // where its control is then.
    for (THeld& Held : FHeld)
        if (QObject* Receiver = Held.Receiver)
            QMetaObject::invokeMethod(
                Receiver,
                [Receiver, Aim = std::move(Held.Aim), Rebuild = std::move(Held.Rebuild)] {
                    const std::optional<TPlacer> Place = PlacerFor(Aim);
                    if (!Place)
                        return;
                    const std::unique_ptr<QEvent> Event = Rebuild(*Place);
                    QCoreApplication::sendEvent(Receiver, Event.get());
                },
                Qt::QueuedConnection);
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
    FHeld.push_back({Receiver, AimOf(*Receiver, *Event), Rebuilder(*Event)});
    return true;
}

// The control a pointer event is held with: the one a held press began on
// for the rest of its gesture, else the one under the point (the window's
// own widget where no control is), or the widget it was given to directly.
TQtInputHold::TAim TQtInputHold::AimOf(QObject& Receiver, const QEvent& Event)
{
    if (!Event.isPointerEvent())
        return {};
    const auto& Pointer = static_cast<const QPointerEvent&>(Event);
    const bool ToWindow = Receiver.isWindowType();
    QWidget* Frame = ToWindow ? WidgetOf(static_cast<QWindow&>(Receiver)) : static_cast<QWidget*>(&Receiver);
    if (!Frame || Pointer.pointCount() == 0)
        return {};
    QWidget* Control = Frame;
    if (ToWindow) {
        if (FHeldGesture) {
            Control = FHeldGesture;
        } else if (QWidget* Under = Frame->childAt(Pointer.points().front().position().toPoint())) {
            Control = Under;
        }
        if (EndsGesture(Event))
            FHeldGesture = nullptr;
        else if (StartsGesture(Event.type()))
            FHeldGesture = Control;
    }
    return {true, Control, Frame, QRectF(Control->mapTo(Frame, QPointF()), QSizeF(Control->size()))};
}

// How a held event's points are placed when it is handed on: where its
// control is now, or unchanged for an event held with none; none when its
// control is gone, hidden or disabled.
std::optional<TQtInputHold::TPlacer> TQtInputHold::PlacerFor(const TAim& Aim)
{
    if (!Aim.Aimed)
        return [](const TPointPlace& Was) { return Was; };
    QWidget* Control = Aim.Control;
    QWidget* Frame = Aim.Frame;
    if (!Control || !Frame || !Control->isVisible() || !Control->isEnabled() ||
        (Control != Frame && !Frame->isAncestorOf(Control)))
        return std::nullopt;
    const QRectF Was = Aim.Was;
    const QRectF Now(Control->mapTo(Frame, QPointF()), QSizeF(Control->size()));
    return [Was, Now, Frame = QPointer<QWidget>(Frame)](const TPointPlace& Then) {
        const QPointF Local(Along(Then.Local.x(), Was.x(), Was.width(), Now.x(), Now.width()),
                            Along(Then.Local.y(), Was.y(), Was.height(), Now.y(), Now.height()));
        if (!Frame)
            return TPointPlace{Local, Then.Scene, Then.Global};
        return TPointPlace{Local, Frame->mapTo(Frame->window(), Local), Frame->mapToGlobal(Local)};
    };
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
    // The rest of a held press's gesture is held with it.
    if (FHeldGesture)
        return false;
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
