/*
 * Recentres a window whenever a move or show event finds its native frame margins changed. The
 * filter is the window's child, so it lives as long as the window does.
 */
#include "FrameCentring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void TFrameCentring::Watch(QWidget& Window) { Window.installEventFilter(new TFrameCentring(Window)); }

TFrameCentring::TFrameCentring(QWidget& Window) : QObject(&Window), FWindow(Window) {}

bool TFrameCentring::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == &FWindow && (Event->type() == QEvent::Move || Event->type() == QEvent::Show)) {
        const QWindow* Native = FWindow.windowHandle();
        if (Native && Native->frameMargins() != FMargins) {
            // Stored before centring, because the move can bring another Move event, which must
            // then find the margins unchanged.
            FMargins = Native->frameMargins();
            Centre();
        }
    }
    return false;
}

void TFrameCentring::Centre()
{
    const QScreen* Screen = FWindow.screen();
    if (!Screen)
        return;
    QRect Frame(QPoint(0, 0), FWindow.size().grownBy(FMargins));
    Frame.moveCenter(Screen->availableGeometry().center());
    // A window's position is that of its frame's corner.
    FWindow.move(Frame.topLeft());
}
