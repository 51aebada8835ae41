/*
 * Fills one set of texts for the teaching layer; of them, the hints alone take Cosine.
 */
#include "LabelTexts.h"

#include "LessonTexts.h"
#include "Texts.h"

TTeachingLayer::TTexts LabelTexts(bool Cosine)
{
    TTeachingLayer::TTexts Texts;
    // Steps count from 1, the arrays from 0.
    for (int Step = 1; Step <= 4; ++Step) {
        Texts.Captions[static_cast<std::size_t>(Step - 1)] = StepCaption(Step);
        Texts.Hints[static_cast<std::size_t>(Step - 1)] = StepHint(Step, Cosine);
    }
    Texts.HeadingFormat = Tr("{1}　{2}");
    Texts.Origin = Tr("Ｏ");
    Texts.Point = Tr("Ｐ");
    Texts.Foot = Tr("Ｈ");
    return Texts;
}
