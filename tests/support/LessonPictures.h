#pragma once

#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "Clock.h"
#include "FormMain.h"
#include "QtBackend.h"

// The pictures the lesson leaves after steps 1 to 4 in a window of design
// size, shown offscreen and run on Clock.
inline std::vector<QImage> LessonPictures(TClock& Clock)
{
    TFormMain Form(Clock);
    Form.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QCoreApplication::processEvents();
    std::vector<QImage> Pictures;
    for (TButton* Button : {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4}) {
        QtButton(*Button)->click();
        Pictures.push_back(QtPicture(*Form.QuorImage).copy());
    }
    return Pictures;
}
