#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

// Closes the window when the window system destroys it from outside (a
// task manager's or a script's "close window", xdotool windowclose), as if
// the user had closed it: the program then ends as it does on 終了, after the
// running step if one runs. Without this the process would live on with no
// window. Watches the X11 window system; elsewhere it does nothing.
class TWindowGoneWatch : public QAbstractNativeEventFilter {
public:
    explicit TWindowGoneWatch(QWidget& Window);
    ~TWindowGoneWatch() override;
    TWindowGoneWatch(const TWindowGoneWatch&) = delete;
    TWindowGoneWatch& operator=(const TWindowGoneWatch&) = delete;

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

private:
    QPointer<QWidget> FWindow;
};
