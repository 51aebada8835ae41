#pragma once

#include "Bitmap.h"
#include "LessonMoment.h"

// Something shown over the lesson's picture and never drawn into it (the
// teaching labels, say). A program attaches it to the lesson, which brings
// it to every moment it shows, just before that moment's picture reaches
// the screen, so that both are painted together.
class TLessonOverlay {
public:
    virtual ~TLessonOverlay() = default;
    // Picture holds Moment and is about to be shown. An overlay may leave
    // out moments that come faster than a screen shows them.
    virtual void MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture) = 0;
    // Attached while the lesson stands at Moment (step 1 or later, with a
    // picture): shows it at once.
    virtual void Attached(const TLessonMoment& Moment, const TBitmap& Picture) { MomentDrawn(Moment, Picture); }
    // The angle set by hand changed (Moment.HandTheta, none when it is taken
    // away) while no step runs; Moment is where the lesson stands, and the
    // picture is painted at once after this. Only what the angle changes
    // needs redrawing.
    virtual void ThetaChanged(const TLessonMoment& /*Moment*/, const TBitmap& /*Picture*/) {}
    // Taken off: nothing of it is shown any more.
    virtual void Detached() {}
};
