// The window's sound output: when it may rest in a long silence, and that
// the lesson told through the shared sound wakes it with its next sound.

#include <algorithm>

#include <gtest/gtest.h>

#include "QtSound.h"
#include "WindowFixture.h"

namespace {

// One stretch the output rendered, and whether it may rest after it.
struct TStretch {
    int Frames;
    bool Silent;
    bool Rests;
};

struct TRestCase {
    const char* Name;
    std::vector<TStretch> Stretches;
};

} // namespace

// At 1000 frames a second, with a 20 ms buffer and 1 s of rest: 1020 frames
// of silence in a row, and not before.
TEST(SoundRest, RestsOnlyOnceTheSilenceHasOutlastedTheBufferAndTheRest)
{
    const std::vector<TRestCase> Cases = {
        {"silence long enough", {{500, true, false}, {519, true, false}, {1, true, true}}},
        {"a sound starts the count anew",
         {{1000, true, false}, {1, false, false}, {1019, true, false}, {1, true, true}}},
        {"sound never rests", {{5000, false, false}, {5000, false, false}}},
        {"silence in one long stretch", {{1020, true, true}}},
        {"goes on resting", {{1020, true, true}, {10, true, true}}},
    };
    for (const TRestCase& Case : Cases) {
        TSoundRest Rest(1000, 0.02, 1.0);
        for (std::size_t I = 0; I < Case.Stretches.size(); ++I) {
            const TStretch& S = Case.Stretches[I];
            EXPECT_EQ(Rest.Rendered(S.Frames, S.Silent), S.Rests) << Case.Name << ", stretch " << I;
        }
    }
    TSoundRest Rest(1000, 0.02, 1.0);
    EXPECT_TRUE(Rest.Rendered(2000, true));
    Rest.Reset();
    EXPECT_FALSE(Rest.Rendered(1019, true));
}

// Checked, the lesson's moments reach the sound through the shared sound,
// which tells after each whether there is now something to sound: a step's
// points do, and once unchecked the fading sound no longer takes the
// lesson's moments. What the shared sound renders is the sound's own.
TEST_F(LessonTest, SharedSoundTellsTheOutputWhenThereIsSomethingToSound)
{
    std::vector<bool> Heard;
    LessonWindow.SharedSound.OnHeard = [&Heard](bool Sounds) { Heard.push_back(Sounds); };
    Press(1);
    // Attached between two steps: nothing to sound yet.
    Form.ShowSound(true);
    EXPECT_EQ(Heard, std::vector<bool>{false});
    EXPECT_TRUE(LessonWindow.SharedSound.Silent());
    Heard.clear();
    Press(2);
    // Every point of the step sounds, and the picture it leaves still has
    // the tone's fade to sound.
    ASSERT_GT(Heard.size(), 80U);
    EXPECT_EQ(std::count(Heard.begin(), Heard.end(), false), 0);
    std::vector<float> Stereo(2 * 960);
    LessonWindow.SharedSound.Render(Stereo.data(), 960);
    EXPECT_EQ(LessonWindow.Sound.Trace().Rendered(), 960);
    for (int I = 0; I < 10 && !LessonWindow.SharedSound.Silent(); ++I)
        LessonWindow.SharedSound.Render(Stereo.data(), 960);
    EXPECT_TRUE(LessonWindow.SharedSound.Silent());
    Form.ShowSound(false);
    const std::size_t Told = Heard.size();
    Press(3);
    EXPECT_EQ(Heard.size(), Told);
    LessonWindow.SharedSound.OnHeard = nullptr;
}

// The window's output made after the lesson window and gone before it, as a
// program's main has them: the lesson's last words to its sound as it closes
// with 音 checked (taken off, it fades out) reach no output that is gone.
TEST_F(LessonTest, SoundOutputGoneBeforeTheLessonIsToldNothingMore)
{
    {
        TSharedSoundOutput Sound(LessonWindow.SharedSound, LessonWindow.Sound.Rate());
        LessonWindow.OnSound = [&Sound](bool On) { Sound.Output.SetOn(On); };
        Press(1);
        Form.ShowSound(true);
        Press(2);
        EXPECT_TRUE(LessonWindow.SharedSound.OnHeard);
    }
    LessonWindow.OnSound = nullptr;
    EXPECT_FALSE(LessonWindow.SharedSound.OnHeard);
    // Unchecked now: the sound is taken off and fades, telling no one.
    Form.ShowSound(false);
    EXPECT_FALSE(Form.CheckBoxSound->Checked());
}
