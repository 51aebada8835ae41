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
            FMargins = Native->frameMargins();
            Centre();
        } else if (Event->type() == QEvent::Show && !Fits() && !Filled()) {
            Centre();
        }
    }
    return false;
}

QSize TFrameCentring::Room() const
{
    const QScreen* Screen = FWindow.screen();
    return Screen ? Screen->availableGeometry().size().shrunkBy(FMargins) : QSize();
}

bool TFrameCentring::Fits() const
{
    const QSize Inner = Room();
    return !Inner.isValid() || (FWindow.width() <= Inner.width() && FWindow.height() <= Inner.height());
}

bool TFrameCentring::Filled() const
{
    return (FWindow.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

void TFrameCentring::Centre()
{
    const QScreen* Screen = FWindow.screen();
    if (!Screen)
        return;
    // Larger than the screen's room (the design size at a large scale
    // factor on a small screen), the window opens as large as fits, its
    // shape kept: the form is shown scaled to it.
    if (!Fits() && !Filled())
        FWindow.resize(FWindow.size().scaled(Room(), Qt::KeepAspectRatio));
    QRect Frame(QPoint(0, 0), FWindow.size().grownBy(FMargins));
    Frame.moveCenter(Screen->availableGeometry().center());
    // A window's position is that of its frame's corner.
    FWindow.move(Frame.topLeft());
}
