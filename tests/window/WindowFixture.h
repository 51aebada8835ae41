#pragma once

#include <functional>
#include <vector>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "LessonWindow.h"
#include "QtBackend.h"
#include "RecordingClock.h"

// The lesson window at its design size, shown and painted once, as a user
// first sees it (the program's own assembly of it); its steps run on the
// recording clock, each to its end before its button's click returns.
class LessonTest : public ::testing::Test {
protected:
    TRecordingClock Clock;
    TLessonWindow LessonWindow{Clock};
    TFormMain& Form = LessonWindow.Form;
    TLabelsOverlay& Labels = LessonWindow.Labels;

    void SetUp() override
    {
        Form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
        // Let the first paint of the drawing control happen.
        QCoreApplication::processEvents();
    }

    QWidget* Window() const { return QtWidget(Form); }

    TButton* StepButton(int Step) const
    {
        TButton* Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
        return Buttons[Step - 1];
    }

    // The one enabled step button, 0 when none or more than one is.
    int EnabledStep() const
    {
        int Enabled = 0;
        for (int Step = 1; Step <= 4; ++Step)
            if (StepButton(Step)->Enabled())
                Enabled = Enabled ? -1 : Step;
        return std::max(Enabled, 0);
    }

    void Press(int Step) { QtButton(*StepButton(Step))->click(); }
    void Choose(int Item) { QtRadioItem(*Form.RadioGroupSinCos, Item)->click(); }
    // The drawing control's picture, made now if it has not been yet.
    const QImage& Picture()
    {
        Form.QuorImage->Canvas();
        return QtPicture(*Form.QuorImage);
    }
};
