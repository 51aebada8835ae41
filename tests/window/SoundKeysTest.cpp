// "音" and the list of keys in the window: where they stand, that the sound
// hears the lesson only while checked, also during a step, and that the
// list names every key the window takes.

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QtSound.h"
#include "WindowFixture.h"

namespace {

// The loudest sample of the next Frames of the window's sound.
double Loudest(TLessonSound& Sound, int Frames)
{
    std::vector<float> Stereo(2 * static_cast<std::size_t>(Frames));
    Sound.Render(Stereo.data(), Frames);
    double Most = 0;
    for (const float S : Stereo)
        Most = std::max(Most, static_cast<double>(std::abs(S)));
    return Most;
}

bool Listed(const std::vector<TFormMain::TKeyHelp>& List, const std::string& Key)
{
    for (const TFormMain::TKeyHelp& Entry : List)
        if (Entry.Keys.find(Key) != std::string::npos)
            return true;
    return false;
}

} // namespace

// In the free room left and right of the pause button, inside the panel.
TEST_F(LessonTest, SoundAndKeysStandBesideThePauseButton)
{
    const TRect Pause = Form.ButtonPause->BoundsRect();
    const TRect Sound = Form.CheckBoxSound->BoundsRect();
    const TRect Keys = Form.ButtonKeys->BoundsRect();
    EXPECT_EQ(Form.CheckBoxSound->Parent(), Form.PanelMain);
    EXPECT_EQ(Form.ButtonKeys->Parent(), Form.PanelMain);
    EXPECT_GE(Sound.Left, 4);
    EXPECT_LE(Sound.Right, Pause.Left);
    EXPECT_GE(Keys.Left, Pause.Right);
    EXPECT_LE(Keys.Right, 181);
    for (const TRect& R : {Sound, Keys}) {
        EXPECT_GE(R.Top, Pause.Top);
        EXPECT_LE(R.Bottom, Pause.Bottom);
    }
    EXPECT_EQ(Form.CheckBoxSound->Caption(), "音");
    EXPECT_FALSE(Form.CheckBoxSound->Checked());
    EXPECT_TRUE(Form.CheckBoxSound->ActsDuringStep());
    EXPECT_TRUE(Form.ButtonKeys->ActsDuringStep());
    EXPECT_EQ(Form.ButtonKeys->Caption(), "?");
}

// Unchecked, the sound hears nothing of the lesson; checked, even while a
// step runs, it sounds the step's points at once; unchecked again, silent.
TEST_F(LessonTest, SoundHearsTheLessonOnlyWhileChecked)
{
    std::vector<bool> Told;
    LessonWindow.OnSound = [&Told](bool On) { Told.push_back(On); };
    Press(1);
    int Moments = 0;
    Clock.DuringEveryWait = [&] {
        ++Moments;
        if (Moments == 5) {
            EXPECT_EQ(LessonWindow.Sound.MomentsHeard(), 0);
            // Checked during step 2: acts at once.
            QTest::mouseClick(QtCheckBox(*Form.CheckBoxSound), Qt::LeftButton, {},
                              QPoint(4, QtCheckBox(*Form.CheckBoxSound)->height() / 2));
        }
        if (Moments == 10)
            EXPECT_GT(Loudest(LessonWindow.Sound, 960), 0.05);
    };
    Press(2);
    Clock.DuringEveryWait = nullptr;
    EXPECT_TRUE(Form.CheckBoxSound->Checked());
    EXPECT_EQ(Told, std::vector<bool>{true});
    EXPECT_GT(LessonWindow.Sound.MomentsHeard(), 80);
    // The step has ended: the tone fades out.
    Loudest(LessonWindow.Sound, 9600);
    EXPECT_TRUE(LessonWindow.Sound.Silent());
    Form.ShowSound(false);
    EXPECT_EQ(Told, (std::vector<bool>{true, false}));
    const long long Heard = LessonWindow.Sound.MomentsHeard();
    Press(3);
    EXPECT_EQ(LessonWindow.Sound.MomentsHeard(), Heard);
}

// The list of keys names every key the window takes, and the single-letter
// keys can be turned off and on again.
TEST_F(LessonTest, KeysListEveryKeyAndTheSingleLettersCanBeTurnedOff)
{
    const std::vector<TFormMain::TKeyHelp> List = TFormMain::KeyList(false);
    for (const char* Key : {"Tab", "Space", "Enter", "←", "→", "↑", "↓", "Shift", "Page Up", "Page Down",
                            "Home", "End", "Esc", "F11", "F1"})
        EXPECT_TRUE(Listed(List, Key)) << Key;
    for (const TButton* Button : {Form.ButtonPause, Form.ButtonReplay})
        EXPECT_TRUE(Listed(List, std::string(1, Button->ShortcutKey()))) << Button->Caption();
    EXPECT_TRUE(Listed(TFormMain::KeyList(true), "?"));
    EXPECT_FALSE(Listed(TFormMain::KeyList(true), "F11"));

    int Asked = 0;
    Form.OnKeysHelp = [&Asked] { ++Asked; };
    QTest::mouseClick(QtButton(*Form.ButtonKeys), Qt::LeftButton);
    EXPECT_EQ(Asked, 1);

    // P pauses while the single-letter keys are on, and not once they are off.
    EXPECT_TRUE(Form.SingleKeys());
    Form.SetSingleKeys(false);
    EXPECT_EQ(Form.ButtonPause->ShortcutKey(), 0);
    EXPECT_EQ(Form.ButtonReplay->ShortcutKey(), 0);
    Window()->activateWindow();
    QTest::keyClick(Window(), Qt::Key_P);
    EXPECT_FALSE(Form.Paused());
    Form.SetSingleKeys(true);
    EXPECT_EQ(Form.ButtonPause->ShortcutKey(), 'P');
    QTest::keyClick(Window(), Qt::Key_P);
    EXPECT_TRUE(Form.Paused());
    Form.SetPaused(false);
}

// With no sound device to play on, turning the sound on leaves the window
// silent and says nothing: no message, no crash, and off and on again alike.
TEST(SoundOutput, WithoutADeviceStaysSilentAndSaysNothing)
{
    // No sound server where this looks for one.
    QTemporaryDir Nowhere;
    ASSERT_TRUE(Nowhere.isValid());
    const QByteArray Was = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray WasServer = qgetenv("PULSE_SERVER");
    qputenv("XDG_RUNTIME_DIR", Nowhere.path().toLocal8Bit());
    qputenv("PULSE_SERVER", "unix:" + Nowhere.filePath("none").toLocal8Bit());
    static QStringList Said;
    Said.clear();
    const QtMessageHandler Before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& Text) { Said << Text; });
    int Rendered = 0;
    {
        TQtSoundOutput Output(48000, [&Rendered](float* Stereo, int Frames) {
            std::fill(Stereo, Stereo + 2 * Frames, 0.0f);
            Rendered += Frames;
        });
        Output.SetOn(true);
        QCoreApplication::processEvents();
        EXPECT_FALSE(Output.Playing());
        Output.SetOn(false);
        Output.SetOn(true);
        EXPECT_FALSE(Output.Playing());
    }
    qInstallMessageHandler(Before);
    qputenv("XDG_RUNTIME_DIR", Was);
    if (WasServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", WasServer);
    EXPECT_EQ(Rendered, 0);
    EXPECT_EQ(Said, QStringList()) << Said.join('\n').toStdString();
}
