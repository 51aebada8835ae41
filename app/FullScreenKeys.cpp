/*
 * Ties two shortcuts to a window: F11 flips its full-screen flag, and Esc, live only while that
 * flag is set, hides an overlay or leaves full screen.
 */
#include "FullScreenKeys.h"

#include <utility>

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

// The window, as parent, deletes the object.
void TFullScreenKeys::Attach(QWidget& Window, THide Hide) { new TFullScreenKeys(Window, std::move(Hide)); }

TFullScreenKeys::TFullScreenKeys(QWidget& Window, THide Hide)
    : QObject(&Window), FWindow(Window), FLeave(new QShortcut(QKeySequence(Qt::Key_Escape), &Window)),
      FHide(std::move(Hide))
{
    auto* Switch = new QShortcut(QKeySequence(Qt::Key_F11), &Window);
    QObject::connect(Switch, &QShortcut::activated, this, [this] { Toggle(); });
    QObject::connect(FLeave, &QShortcut::activated, this, [this] { Leave(); });
    FLeave->setEnabled(FWindow.isFullScreen());
    Window.installEventFilter(this);
}

bool TFullScreenKeys::eventFilter(QObject* Watched, QEvent* Event)
{
    // Follows a change of state the window manager makes too, not just Toggle()'s.
    if (Watched == &FWindow && Event->type() == QEvent::WindowStateChange)
        FLeave->setEnabled(FWindow.isFullScreen());
    return QObject::eventFilter(Watched, Event);
}

// Leaving full screen gives back the state the window had before (maximised,
// say): only the full-screen flag changes.
void TFullScreenKeys::Toggle() { FWindow.setWindowState(FWindow.windowState() ^ Qt::WindowFullScreen); }

void TFullScreenKeys::Leave()
{
    // An empty FHide is skipped, since calling one would throw.
    if (FHide && FHide())
        return;
    // Toggle() flips the flag, so without this test it could enter full screen.
    if (FWindow.isFullScreen())
        Toggle();
}
