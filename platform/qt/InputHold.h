#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QEventLoop>
#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;
class QWindow;

// While one lives (the form runs a step), the user's input is held: mouse,
// keyboard, wheel, touch and pen input that reaches the application is kept
// back, in order, and handed on when the hold ends, to be acted on against
// the window as it is then. Input to a widget marked as acting during a step
// (and to whatever lies inside it) goes through at once; so does a press's
// whole gesture once it began on such a widget.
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

private:
    bool PassesWindow(QWindow& Window, QEvent& Event);

    // A held event as its values, built afresh when it is handed on: the
    // toolkit's copy of a pointer event shares its point with the pointing
    // device, which every later input moves, so a held release would
    // otherwise come back with the position of the last click.
    struct THeld {
        QPointer<QObject> Receiver;
        std::function<std::unique_ptr<QEvent>()> Rebuild;
    };
    std::vector<THeld> FHeld;
    // A gesture that began on a live widget: the rest of it goes through.
    bool FGesture = false;
    static inline int FLiving = 0;
};

// Marks the widget as taking the user's input during a step, or not.
void SetActsDuringStep(QWidget& Widget, bool Live);
// Whether the widget, or one it lies in, takes input during a step.
bool ActsDuringStep(const QWidget* Widget);
