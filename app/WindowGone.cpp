/*
 * Listens to the application's native events and closes the watched window once X11 reports it
 * destroyed.
 */
#include "WindowGone.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

TWindowGoneWatch::TWindowGoneWatch(QWidget& Window) : FWindow(&Window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowGoneWatch::~TWindowGoneWatch()
{
    // The application object may already be gone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWindowGoneWatch::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    if (EventType != "xcb_generic_event_t" || !FWindow)
        return false;
    const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
    // The top bit only marks events sent by another client, so it is masked off.
    if ((Event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* Destroyed = static_cast<const xcb_destroy_notify_event_t*>(Message);
    // internalWinId, unlike winId, never creates a native window.
    if (FWindow->internalWinId() == Destroyed->window) {
        // The window's close handling knows whether a step runs and, if so,
        // closes once it has returned.
        FWindow->close();
    }
    return false;
}
