// The points the labels O, P and H name, in the picture's pixels.

#include "NamedPoints.h"

#include <algorithm>

TNamedPoints NamedPoints(const TLessonMoment& Moment, const TWantedMarks& Wanted,
                         const std::array<TProjection, 2>& Views)
{
    TNamedPoints Points{};
    for (std::size_t View = 0; View < Views.size(); ++View) {
        const TProjection& Projection = Views[View];
        const auto Name = [&](int First, const TVector3& Point) {
            const std::size_t Slot = static_cast<std::size_t>(First) + View;
            if (Wanted[Slot].Sprite)
                Points[Slot] = Projection.Project(Point);
        };
        Name(sOrigin, {});
        Name(sPoint, Moment.P);
        Name(sFoot, Moment.Foot);
    }
    // The angle's readout names the foot of the circle seen face on, under
    // which it stands.
    if (Wanted[sReadout].Sprite)
        Points[sReadout] = Views[0].Project({0, -1, 0});
    // Each tick's name comes in the same order as the ticks.
    const auto NameTick = [&](int Tick, int Name) {
        const TWanted& Mark = Wanted[static_cast<std::size_t>(Tick)];
        const TWanted& Label = Wanted[static_cast<std::size_t>(Name)];
        if (!Mark.Sprite || !Label.Sprite)
            return;
        const TPoint Centre{Label.Preferred.X + Label.Sprite->Width / 2,
                            Label.Preferred.Y + Label.Sprite->Height / 2};
        Points[static_cast<std::size_t>(Name)] =
            TPoint{std::clamp(Centre.X, Mark.Preferred.X, Mark.Preferred.X + Mark.Sprite->Width - 1),
                   std::clamp(Centre.Y, Mark.Preferred.Y, Mark.Preferred.Y + Mark.Sprite->Height - 1)};
    };
    for (int I = 0; I < sLevelAxis - sThetaTick; ++I)
        NameTick(sThetaTick + I, sThetaName + I);
    for (int I = 0; I < sMinusTick - sPlusTick; ++I) {
        NameTick(sPlusTick + I, sPlusName + I);
        NameTick(sMinusTick + I, sMinusName + I);
    }
    return Points;
}
