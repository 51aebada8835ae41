#pragma once

#include <functional>

#include <QObject>

class QShortcut;
class QWidget;

// F11 puts the window on the whole screen and takes it back; Esc takes it
// back too, and is left to the window's controls while it is not full screen.
// In full screen Esc first hides what the window shows on top of the lesson
// (the highlight of θ): only an Esc that finds nothing to hide leaves it.
class TFullScreenKeys : public QObject {
public:
    // Hides what Esc hides, telling whether anything was shown.
    using THide = std::function<bool()>;
    static void Attach(QWidget& Window, THide Hide = {});

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TFullScreenKeys(QWidget& Window, THide Hide);
    void Toggle();
    void Leave();

    QWidget& FWindow;
    QShortcut* FLeave;
    THide FHide;
};
