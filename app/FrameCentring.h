#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>

class QWidget;

// Keeps the window, frame included, centred on its screen until the window
// manager has settled the frame. A window is placed before it is shown, when
// the frame it will get is not known yet; once the frame's margins are known
// (or change), the window is centred again by its outer size. A move by the
// user changes no margins and is left alone. A window larger than the
// screen's room, frame included, is made as large as fits, its shape kept.
class TFrameCentring : public QObject {
public:
    static void Watch(QWidget& Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TFrameCentring(QWidget& Window);
    void Centre();
    // The screen's room for the window within its frame, and whether the
    // window fits it.
    QSize Room() const;
    bool Fits() const;
    // Maximised or on the whole screen: the window manager's to place.
    bool Filled() const;

    QWidget& FWindow;
    QMargins FMargins;
};
