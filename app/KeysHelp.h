#pragma once

class QWidget;
class TFormMain;

// The window's list of keys: shown by F1 and by the panel's "?" button, a
// dialog with every key the lesson takes and the choice of the
// single-letter keys (P, R), which can be turned off there.
class TKeysHelp {
public:
    static void Attach(QWidget& Window, TFormMain& Form);
    // Opens the dialog over Window (once: a second request raises it).
    static void Show(QWidget& Window, TFormMain& Form);
};
