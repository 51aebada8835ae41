// What the lesson's picture is and shows, told to assistive technology: the
// page and the window read these, but never show them.

#include "AngleText.h"
#include "FormMain.h"
#include "Solve.h"
#include "Texts.h"
#include "ThetaReadout.h"

// Builds the texts that describe the picture: a sentence for the step reached, which
// PictureDescription then extends with the other curve, the level and the highlighted θ, in that
// order, wrapping the text so far as {1} each time.
std::string TFormMain::PictureName() { return std::string(Tr("レッスンの図：単位円とそのグラフ")); }

std::string TFormMain::StepDescription(int Step) const { return StepDescription(Step, Cos() != 0); }

std::string TFormMain::StepDescription(int Step, bool Cosine)
{
    switch (Step) {
    case 0:
        return std::string(Tr("まだ何も描かれていません"));
    case 1:
        return std::string(Tr("ステップ１完了：単位円と、ｘ軸・ｙ軸・ｚ軸"));
    case 2:
        return TrFormat("ステップ２完了：単位円上の {1} 個の点Ｐの垂線ＰＨ", {std::to_string(kPointCount)});
    case 3:
        return std::string(Tr("ステップ３完了：垂線ＰＨを点Ｐの上に立て、単位円柱の側面に並べたもの"));
    default:
        // Any step outside 0 to 3 lands here, and only this text depends on Cosine.
        return TrFormat("ステップ４完了：円柱の側面を平らに広げ、線分の先端が y = {1} のグラフを一周期描く",
                        {Cosine ? Tr("cos θ") : Tr("sin θ")});
    }
}

std::string TFormMain::PictureDescription(int Step, std::optional<double> Theta, bool Cosine, bool InRadians,
                                          TCompareChoice Compare)
{
    std::string Said = StepDescription(Step, Cosine);
    // Names the curve not chosen, so the test is the reverse of step 4's: with the cosine chosen
    // it says sin θ.
    if (Compare.Both)
        Said = TrFormat("{1}。もう一方の曲線 y = {2} を点線で重ね、山から山へ {3} の矢印",
                        {Said, Cosine ? Tr("sin θ") : Tr("cos θ"), AngleText(TDegrees{90}, true)});
    // Tests for presence, not value: a level of 0 is still described.
    if (Compare.Level)
        Said =
            TrFormat("{1}。{2}", {Said, LevelReadout(TCurveChoice::Of(Cosine), *Compare.Level, InRadians)});
    if (!Theta)
        return Said;
    return TrFormat("{1}。強調表示：{2}", {Said, ThetaSpoken(*Theta, Cosine, InRadians, Compare.Both)});
}
