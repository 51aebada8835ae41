/*
 * Picks the Japanese source text for a step or curve and passes it through Tr on each call, so a
 * text already fetched keeps its old language.
 */
#include "LessonTexts.h"

#include "Texts.h"

std::string_view StepCaption(int Step)
{
    switch (Step) {
    case 1:
        return Tr("ステップ１");
    case 2:
        return Tr("ステップ２");
    case 3:
        return Tr("ステップ３");
    default:
        return Tr("ステップ４");
    }
}

// With the cosine, PH is dropped to the y axis.
std::string_view StepHint(int Step, bool Cosine)
{
    // Only step 2 depends on Cosine; numbers outside 1 to 3 get step 4's hint.
    switch (Step) {
    case 1:
        return Tr("単位円を描く");
    case 2:
        return Cosine ? Tr("円周上の点Ｐからｙ軸に垂線ＰＨを下ろす") : Tr("円周上の点Ｐからｘ軸に垂線ＰＨを下ろす");
    case 3:
        return Tr("ＰＨ を Ｐ の上に立てる");
    default:
        return Tr("円柱の側面を剥がす");
    }
}

std::string_view CurveName(bool Cosine) { return Cosine ? Tr("ｃｏｓθ") : Tr("ｓｉｎθ"); }
