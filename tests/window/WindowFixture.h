#pragma once

#include <functional>
#include <vector>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "LabelsOverlay.h"
#include "QtBackend.h"
#include "RecordingClock.h"

// The lesson window at its design size, shown and painted once, as a user
// first sees it; its steps run on the recording clock.
class LessonTest : public ::testing::Test {
protected:
    TRecordingClock Clock;
    TFormMain Form{Clock};
    // The labels box shows the teaching labels, as in the program.
    TLabelsOverlay Labels{*Form.QuorImage};

    void SetUp() override
    {
        Form.SetLabelsOverlay(&Labels);
        Form.OnLargeLabels = [this](bool Large) { Labels.SetLarge(Large); };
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
