#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QEventLoop>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class QEvent;
class QWidget;
class QWindow;

// While one lives (the form runs a step), the user's input is held: mouse,
// keyboard, wheel, touch and pen input that reaches the application is kept
// back, in order, and handed on when the hold ends. Pointer input is held
// with the control it was given to (the one under the pointer, or the one a
// held press began on, for the rest of that press's gesture) and handed on
// to that control at the same place on it, whatever size or state the window
// has taken meanwhile; a control that is gone, hidden or disabled by then
// gets none. Input to a widget marked as acting during a step (and to
// whatever lies inside it) goes through at once; so does a press's whole
// gesture once it began on such a widget.
class TQtInputHold : public QObject {
public:
    TQtInputHold();
    ~TQtInputHold() override;
    TQtInputHold(const TQtInputHold&) = delete;
    TQtInputHold& operator=(const TQtInputHold&) = delete;

    // The events a step's frame wait lets the application handle: all of
    // them while a hold sorts the input, otherwise all but the user's input,
    // which waits in the window system's queue.
    static QEventLoop::ProcessEventsFlags WaitFlags();

protected:
    bool eventFilter(QObject* Receiver, QEvent* Event) override;

public:
    // A point of a pointer event: in the receiver's coordinates, in its
    // window's and on the screen.
    struct TPointPlace {
        QPointF Local;
        QPointF Scene;
        QPointF Global;
    };
    // Where a held point lies now, given where it lay when it was held.
    using TPlacer = std::function<TPointPlace(const TPointPlace&)>;

private:
    // The control a held pointer event was given to, and that control's
    // rectangle then, in the coordinates of the widget the event's positions
    // are in (the window's own widget, or the receiving widget).
    struct TAim {
        bool Aimed = false;
        QPointer<QWidget> Control;
        QPointer<QWidget> Frame;
        QRectF Was;
    };

    bool PassesWindow(QWindow& Window, QEvent& Event);
    TAim AimOf(QObject& Receiver, const QEvent& Event);
    static std::optional<TPlacer> PlacerFor(const TAim& Aim);

    // A held event as its values, built afresh when it is handed on: the
    // toolkit's copy of a pointer event shares its point with the pointing
    // device, which every later input moves, so a held release would
    // otherwise come back with the position of the last click.
    struct THeld {
        QPointer<QObject> Receiver;
        TAim Aim;
        std::function<std::unique_ptr<QEvent>(const TPlacer&)> Rebuild;
    };
    std::vector<THeld> FHeld;
    // A gesture that began on a live widget: the rest of it goes through.
    bool FGesture = false;
    // The control of a held press whose gesture goes on: the rest of the
    // gesture is held with it.
    QPointer<QWidget> FHeldGesture;
    static inline int FLiving = 0;
};

// Marks the widget as taking the user's input during a step, or not.
void SetActsDuringStep(QWidget& Widget, bool Live);
// Whether the widget, or one it lies in, takes input during a step.
bool ActsDuringStep(const QWidget* Widget);
