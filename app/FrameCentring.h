#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

// Keeps the window, frame included, centred on its screen until the window
// manager has settled the frame. A window is placed before it is shown, when
// the frame it will get is not known yet; once the frame's margins are known
// (or change), the window is centred again by its outer size. A move by the
// user changes no margins and is left alone.
class TFrameCentring : public QObject {
public:
    static void Watch(QWidget& Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TFrameCentring(QWidget& Window);
    void Centre();

    QWidget& FWindow;
    QMargins FMargins;
};
