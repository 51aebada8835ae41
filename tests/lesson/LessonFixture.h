#pragma once

#include <gtest/gtest.h>

#include "Lesson.h"
#include "LessonMoment.h"
#include "QuorImage.h"
#include "RecordingClock.h"

// The lesson on its own, drawing into a drawing control of the design
// picture's size on the headless backend, its steps on the recording clock.
class LessonTest : public ::testing::Test {
protected:
    TRecordingClock Clock;
    TQuorImage Image;
    TLesson Lesson{Image, Clock};

    LessonTest() { Image.SetBounds(0, 0, kPictureDesignSize.Width, kPictureDesignSize.Height); }

    void Press(int Step) { Lesson.RunStep(Step); }
    // 0: the sine, 1: the cosine, as the window's choice numbers them.
    void Choose(int Item) { Lesson.SetCurve(TCurveChoice::Of(Item == 1)); }
    // The picture, made now if it has not been yet.
    const TBitmap& Picture()
    {
        Image.Canvas();
        return *Image.Picture();
    }
};
