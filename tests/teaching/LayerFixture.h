#pragma once

#include <functional>
#include <memory>

#include "LabelTexts.h"
#include "LessonFixture.h"
#include "TeachingLayer.h"

// The lesson on the recording clock with teaching layers listening: every
// moment the lesson reports is shown on each layer at once, as the window
// shows it, then handed to Seen with the changed areas the first layer
// returned.
class TeachingLayerTest : public LessonTest, public TLessonListener {
protected:
    std::vector<std::unique_ptr<TTeachingLayer>> Layers;
    std::function<void(const TLessonMoment&, const std::vector<TRect>&)> Seen;

    void TearDown() override { Lesson.SetListener(nullptr); }

    TTeachingLayer& Layer() { return *Layers.front(); }

    // A layer over the lesson's picture, its texts those of the step buttons;
    // Large: its labels at twice their size.
    std::unique_ptr<TTeachingLayer> MakeLayer(int Zoom, bool Cosine, bool InRadians = false, bool Large = false)
    {
        return std::make_unique<TTeachingLayer>(LessonPicture().Size(), Lesson.Projections(), Zoom, Cosine,
                                                InRadians, LabelTexts(Cosine), Large);
    }

    // Chooses the curve, puts a layer at each of Zooms over the picture and
    // runs the steps 1 to LastStep.
    void RunLesson(bool Cosine, int LastStep = 4, std::vector<int> Zooms = {1}, bool Large = false)
    {
        Choose(Cosine ? 1 : 0);
        for (const int Zoom : Zooms)
            Layers.push_back(MakeLayer(Zoom, Cosine, false, Large));
        Lesson.SetListener(this);
        for (int Step = 1; Step <= LastStep; ++Step)
            Press(Step);
        Lesson.SetListener(nullptr);
    }

    const TBitmap& LessonPicture() { return Picture(); }

    void MomentShown(const TLessonMoment& Moment) override
    {
        std::vector<TRect> Changed;
        for (std::size_t I = 0; I < Layers.size(); ++I) {
            std::vector<TRect> Areas = Layers[I]->Show(Moment, LessonPicture());
            if (I == 0)
                Changed = std::move(Areas);
        }
        if (Seen)
            Seen(Moment, Changed);
    }
};
