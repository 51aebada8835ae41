#pragma once

#include <QObject>

class QShortcut;
class QWidget;

// F11 puts the window on the whole screen and takes it back; Esc takes it
// back too, and is left to the window's controls while it is not full screen.
class TFullScreenKeys : public QObject {
public:
    static void Attach(QWidget& Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TFullScreenKeys(QWidget& Window);
    void Toggle();
    void Leave();

    QWidget& FWindow;
    QShortcut* FLeave;
};
