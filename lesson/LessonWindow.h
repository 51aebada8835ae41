#pragma once

#include "FormMain.h"
#include "HighlightOverlay.h"
#include "LabelsOverlay.h"
#include "LessonSound.h"
#include "SharedSound.h"

// The window's choices as it opens: the labels shown, and at twice their
// size.
struct TLessonOpening {
    bool Labels = false;
    bool LargeLabels = false;
    // Angles in radians rather than degrees.
    bool AngleInRadians = false;
    // "音" checked: the curve heard.
    bool Sound = false;
};

// The lesson window as every program shows it: the form, the teaching labels
// behind its labels box (at twice their size with "大きく"), the highlight
// of θ set by hand, and the choices it opens with. A program's main makes
// its backend and its clock, this window, and runs its own loop.
class TLessonWindow {
public:
    explicit TLessonWindow(TClock& Clock, TLessonOpening Opening = {});
    ~TLessonWindow();
    TLessonWindow(const TLessonWindow&) = delete;
    TLessonWindow& operator=(const TLessonWindow&) = delete;

    TFormMain Form;
    TLabelsOverlay Labels;
    THighlightOverlay Highlight;
    // The lesson heard while "音" is checked: the program's audio output
    // takes its samples (Sound.Render) once told the choice is on.
    TLessonSound Sound;
    // The sound as the lesson tells it, under the lock an output that renders
    // on a thread of its own takes too (SharedSound.Render).
    TSharedSound SharedSound;
    std::function<void(bool On)> OnSound;
};
