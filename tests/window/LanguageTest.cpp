#include <string>
#include <vector>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "QtBackend.h"
#include "Texts.h"

namespace {

// The window's texts in one language, as a user and a screen reader get them.
struct TWindowTexts {
    const char* Language;
    const char* Title;
    const char* Close;
    std::vector<const char*> Steps;
    std::vector<const char*> SineHints;
    std::vector<const char*> CosineHints;
    const char* Choice;
    std::vector<const char*> Curves;
    const char* Labels;
    const char* Pause;
    const char* Resume;
    const char* Speed;
    const char* Replay;
    const char* PictureName;
    // What the picture shows before step 1 and after each step, sine then cosine.
    std::vector<const char*> SineDescriptions;
    const char* CosineLast;
};

const TWindowTexts kJapanese{
    "ja",
    "　トルミカ",
    "終了",
    {"ステップ１", "ステップ２", "ステップ３", "ステップ４"},
    {"単位円を描く", "円周上の点Ｐからｘ軸に垂線ＰＨを下ろす", "ＰＨ を Ｐ の上に立てる",
     "円柱の側面を剥がす"},
    {"単位円を描く", "円周上の点Ｐからｙ軸に垂線ＰＨを下ろす", "ＰＨ を Ｐ の上に立てる",
     "円柱の側面を剥がす"},
    "　 sin か cos か",
    {"ｓｉｎθ", "ｃｏｓθ"},
    "ラベル",
    "一時停止",
    "再開",
    "速さ",
    "もう一度",
    "レッスンの図：単位円とそのグラフ",
    {"まだ何も描かれていません", "ステップ１完了：単位円と、ｘ軸・ｙ軸・ｚ軸",
     "ステップ２完了：単位円上の 90 個の点Ｐの垂線ＰＨ",
     "ステップ３完了：垂線ＰＨを点Ｐの上に立て、単位円柱の側面に並べたもの",
     "ステップ４完了：円柱の側面を平らに広げ、線分の先端が y = sin θ のグラフを一周期描く"},
    "ステップ４完了：円柱の側面を平らに広げ、線分の先端が y = cos θ のグラフを一周期描く",
};

const TWindowTexts kEnglish{
    "en",
    "Torumika",
    "End",
    {"Step 1", "Step 2", "Step 3", "Step 4"},
    {"draw the unit circle", "drop the perpendicular PH from the point P on the circumference to the x axis",
     "stand PH upright at P", "peel off the side of the cylinder"},
    {"draw the unit circle", "drop the perpendicular PH from the point P on the circumference to the y axis",
     "stand PH upright at P", "peel off the side of the cylinder"},
    "sin or cos",
    {"sin θ", "cos θ"},
    "Labels",
    "Pause",
    "Resume",
    "Speed",
    "Again",
    "The lesson's picture: the unit circle and its graph",
    {"Nothing drawn yet", "Step 1 done: the unit circle and the x, y and z axes",
     "Step 2 done: the perpendiculars PH of 90 points P on the unit circle",
     "Step 3 done: the perpendiculars PH stood up on their points P, on the side of the unit cylinder",
     "Step 4 done: the side of the cylinder peeled off flat; the tops of the segments draw one period of y = "
     "sin θ"},
    "Step 4 done: the side of the cylinder peeled off flat; the tops of the segments draw one period of y = "
    "cos θ",
};

QString Q(const char* Text) { return QString::fromUtf8(Text); }

// Chooses the language before the window is made, and goes back to Japanese.
struct TLanguageChosen {
    explicit TLanguageChosen(const char* Code) { EXPECT_TRUE(SetLanguage(Code)); }
    ~TLanguageChosen() { SetLanguage("ja"); }
};

// What assistive technology reads of a widget.
QString Accessible(QWidget* Widget, QAccessible::Text Which)
{
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Widget);
    return Interface ? Interface->text(Which) : QStringLiteral("(no interface)");
}

class WindowLanguageTest : public ::testing::TestWithParam<const TWindowTexts*> {
protected:
    const TWindowTexts& Want = *GetParam();
    TLanguageChosen Chosen{GetParam()->Language};
    TVirtualClock Clock;
    TFormMain Form{Clock};

    void SetUp() override
    {
        Form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
        QCoreApplication::processEvents();
    }
    TButton* StepButton(int Step) const
    {
        TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3,
                                    Form.ButtonPhase4};
        return Buttons[Step - 1];
    }
};

TEST_P(WindowLanguageTest, CaptionsAndHintsInTheChosenLanguage)
{
    EXPECT_EQ(QtWidget(Form)->windowTitle(), Q(Want.Title));
    EXPECT_EQ(QtButton(*Form.ButtonClose)->text(), Q(Want.Close));
    for (int Step = 1; Step <= 4; ++Step) {
        SCOPED_TRACE(Step);
        EXPECT_EQ(QtButton(*StepButton(Step))->text(), Q(Want.Steps[Step - 1]));
        EXPECT_EQ(QtButton(*StepButton(Step))->toolTip(), Q(Want.SineHints[Step - 1]));
    }
    EXPECT_EQ(QtGroup(*Form.RadioGroupSinCos)->title(), Q(Want.Choice));
    EXPECT_EQ(QtRadioItem(*Form.RadioGroupSinCos, 0)->text(), Q(Want.Curves[0]));
    EXPECT_EQ(QtRadioItem(*Form.RadioGroupSinCos, 1)->text(), Q(Want.Curves[1]));
    EXPECT_EQ(QtCheckBox(*Form.CheckBoxLabels)->text(), Q(Want.Labels));
    EXPECT_EQ(QtButton(*Form.ButtonPause)->text(), Q(Want.Pause));
    EXPECT_EQ(QtGroup(*Form.RadioGroupSpeed)->title(), Q(Want.Speed));
    EXPECT_EQ(QtButton(*Form.ButtonReplay)->text(), Q(Want.Replay));
    Form.SetPaused(true);
    EXPECT_EQ(QtButton(*Form.ButtonPause)->text(), Q(Want.Resume));
    Form.SetPaused(false);
    EXPECT_EQ(QtButton(*Form.ButtonPause)->text(), Q(Want.Pause));
    // With the cosine the hints follow the choice.
    QtRadioItem(*Form.RadioGroupSinCos, 1)->click();
    for (int Step = 1; Step <= 4; ++Step)
        EXPECT_EQ(QtButton(*StepButton(Step))->toolTip(), Q(Want.CosineHints[Step - 1])) << Step;
}

// At the design size every caption fits its control: the form keeps its
// layout in every language.
TEST_P(WindowLanguageTest, CaptionsFitTheirControlsAtDesignSize)
{
    std::vector<QAbstractButton*> Buttons{QtButton(*Form.ButtonClose), QtButton(*Form.ButtonPause),
                                          QtButton(*Form.ButtonReplay), QtCheckBox(*Form.CheckBoxLabels)};
    for (int Step = 1; Step <= 4; ++Step)
        Buttons.push_back(QtButton(*StepButton(Step)));
    for (int Item = 0; Item < 2; ++Item)
        Buttons.push_back(QtRadioItem(*Form.RadioGroupSinCos, Item));
    for (QAbstractButton* Button : Buttons) {
        SCOPED_TRACE(Button->text().toStdString());
        // The text's width and the room a button's frame or an indicator takes.
        const int Room = qobject_cast<QPushButton*>(Button) ? 6 : 20;
        EXPECT_LE(Button->fontMetrics().horizontalAdvance(Button->text()) + Room, Button->width());
    }
    for (QGroupBox* Group : {QtGroup(*Form.RadioGroupSinCos), QtGroup(*Form.RadioGroupSpeed)})
        EXPECT_LE(Group->fontMetrics().horizontalAdvance(Group->title()) + 16, Group->width())
            << Group->title().toStdString();
}

// The picture has a name, and its description says what each step has drawn.
// The step buttons' hints are their descriptions. (That Qt passes each change
// on needs a platform with accessibility, which the offscreen one is not.)
TEST_P(WindowLanguageTest, PictureNamedAndDescribedAfterEachStep)
{
    QWidget* Picture = QtWidget(*Form.QuorImage);
    // An image, as the page's canvas is: a screen reader passes over a
    // plain pane.
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Picture);
    ASSERT_NE(Interface, nullptr);
    EXPECT_EQ(Interface->role(), QAccessible::Graphic);
    EXPECT_EQ(Accessible(Picture, QAccessible::Name), Q(Want.PictureName));
    EXPECT_EQ(Accessible(Picture, QAccessible::Description), Q(Want.SineDescriptions[0]));
    for (int Step = 1; Step <= 4; ++Step) {
        SCOPED_TRACE(Step);
        EXPECT_EQ(Accessible(QtButton(*StepButton(Step)), QAccessible::Description),
                  Q(Want.SineHints[Step - 1]));
        QtButton(*StepButton(Step))->click();
        EXPECT_EQ(Accessible(Picture, QAccessible::Description), Q(Want.SineDescriptions[Step]));
    }
    QtRadioItem(*Form.RadioGroupSinCos, 1)->click();
    for (int Step = 1; Step <= 4; ++Step)
        QtButton(*StepButton(Step))->click();
    EXPECT_EQ(Accessible(Picture, QAccessible::Description), Q(Want.CosineLast));
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TWindowTexts* Texts, std::ostream* Out) { *Out << Texts->Language; }

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest, ::testing::Values(&kJapanese, &kEnglish),
                         ::testing::PrintToStringParamName());

} // namespace
