#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "LessonFixture.h"

// The lesson's picture and last moment after each step, for the sine and the
// cosine, each run once for all the tests of a program that look at them.
class LessonStagesTest : public LessonTest, public TLessonListener {
protected:
    struct TStage {
        TLessonMoment Moment;
        TBitmap Picture;
    };

    // Stage 0 is the picture before step 1.
    const TStage& After(bool Cosine, int Stage)
    {
        std::vector<TStage>& Kept = Stages()[Cosine ? 1 : 0];
        if (Kept.empty()) {
            Choose(Cosine ? 1 : 0);
            Kept.push_back(TStage{TLessonMoment{}, Picture()});
            Lesson.SetListener(this);
            for (int Step = 1; Step <= 4; ++Step) {
                Press(Step);
                Kept.push_back({FLast, Picture()});
            }
            Lesson.SetListener(nullptr);
        }
        return Kept.at(static_cast<std::size_t>(Stage));
    }

    void MomentShown(const TLessonMoment& Moment) override { FLast = Moment; }

private:
    TLessonMoment FLast;
    static std::array<std::vector<TStage>, 2>& Stages()
    {
        static std::array<std::vector<TStage>, 2> Kept;
        return Kept;
    }
};

// A curve and a size of the labels and readouts, as tests take them.
struct TSizeCase {
    bool Cosine;
    bool Large;
};

inline void PrintTo(const TSizeCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "cosine" : "sine") << (Case.Large ? ", large" : "");
}

// The four cases, named for the tests' names.
inline auto EverySizeCase()
{
    return ::testing::Values(TSizeCase{false, false}, TSizeCase{true, false}, TSizeCase{false, true},
                             TSizeCase{true, true});
}
inline std::string SizeCaseName(const ::testing::TestParamInfo<TSizeCase>& Info)
{
    return std::string(Info.param.Cosine ? "Cosine" : "Sine") + (Info.param.Large ? "Large" : "Normal");
}
