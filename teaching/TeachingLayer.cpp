// The teaching layer's public class: it brings its marks to each moment the
// lesson shows, from the parts in InkMap, Sprites, LessonMarks, PlaceSearch
// and LayerCompose.

#include "TeachingLayer.h"

#include <algorithm>
#include <utility>

#include "InkMap.h"
#include "LayerCompose.h"
#include "LessonMarks.h"
#include "PlaceSearch.h"
#include "Sprites.h"

struct TTeachingLayer::TState {
    TState(TSize PictureSize, const std::array<TProjection, 2>& Views, TCurveChoice Curve, TLabelWords Words)
        : Ink(PictureSize), Sprites(std::move(Words)), Lesson(PictureSize, Views, Curve, Sprites),
          Search(PictureSize, Ink)
    {
    }

    TInkMap Ink;
    TSprites Sprites;
    TLessonMarks Lesson;
    TPlaceSearch Search;
    // The moment the layer last showed or was passed, to tell what of the
    // picture changed since, and the changes of the moments passed since it
    // last showed one.
    int LastStep = 0;
    int LastFrame = 0;
    std::vector<TRect> Passed;
    // Whether Moment is that moment again, or the one right after it.
    bool IsLast(const TLessonMoment& Moment) const
    {
        return Moment.Step == LastStep && Moment.Frame > 0 && Moment.Frame == LastFrame;
    }
    bool FollowsLast(const TLessonMoment& Moment) const
    {
        return Moment.Step == LastStep && LastFrame > 0 && Moment.Frame == LastFrame + 1;
    }
};

TTeachingLayer::TTeachingLayer(TSize PictureSize, std::array<TProjection, 2> Views, int Zoom, bool Cosine,
                               bool AngleInRadians, TTexts Texts)
    : FPictureSize(PictureSize), FViews(Views), FZoom(std::max(Zoom, 1)), FCosine(Cosine),
      FAngleInRadians(AngleInRadians), FTexts(std::move(Texts)),
      FLayer(PictureSize.Width * FZoom, PictureSize.Height * FZoom)
{
    FLayer.Fill(kClear);
    TLabelWords Words{{Heading(1), Heading(2), Heading(3), Heading(4)},
                      FTexts.Origin,
                      FTexts.Point,
                      FTexts.Foot,
                      FAngleInRadians};
    FState = std::make_unique<TState>(FPictureSize, FViews, TCurveChoice::Of(FCosine), std::move(Words));
}

TTeachingLayer::~TTeachingLayer() = default;

std::vector<TRect> TTeachingLayer::Show(const TLessonMoment& Moment, const TBitmap& Picture)
{
    TState& S = *FState;
    if (Picture.Size() != FPictureSize || FLayer.IsNull())
        return {};
    // What of the picture may have changed since the layer last looked: the
    // moment's own changes when it comes right after the last one shown,
    // nothing when it is that one again, else all of it.
    const bool Same = S.IsLast(Moment);
    const bool Next = S.FollowsLast(Moment);
    const bool Whole = !Same && !Next;
    std::vector<TRect> Changed = std::exchange(S.Passed, {});
    if (Next)
        Changed.insert(Changed.end(), Moment.Changed.begin(), Moment.Changed.end());
    else if (Whole)
        Changed.clear();
    S.LastStep = Moment.Step;
    S.LastFrame = Moment.Frame;
    S.Ink.Look(Picture);
    if (Whole)
        S.Ink.MarkStale(Picture.Rect());
    else
        for (const TRect& Area : Changed)
            S.Ink.MarkStale(Area);

    const std::vector<TRect>& Moved = S.Search.Settle(S.Lesson.Wanted(Moment, Picture), Changed, Whole);
    if (Moved.empty())
        return {};
    return RedrawLayer(FLayer, FZoom, S.Search.Marks(), Moved);
}

void TTeachingLayer::Pass(const TLessonMoment& Moment)
{
    TState& S = *FState;
    if (S.IsLast(Moment))
        return;
    if (S.FollowsLast(Moment)) {
        S.LastFrame = Moment.Frame;
        S.Passed.insert(S.Passed.end(), Moment.Changed.begin(), Moment.Changed.end());
        return;
    }
    // Out of sequence: the next moment shown looks at the whole picture.
    S.LastStep = 0;
    S.LastFrame = 0;
    S.Passed.clear();
}

std::vector<TRect> TTeachingLayer::Clear()
{
    TState& S = *FState;
    S.Passed.clear();
    S.LastStep = 0;
    S.LastFrame = 0;
    const std::vector<TRect>& Gone = S.Search.Clear();
    return RedrawLayer(FLayer, FZoom, S.Search.Marks(), Gone);
}

std::vector<TRect> TTeachingLayer::Marks() const
{
    std::vector<TRect> Rects;
    for (const TMark& Mark : FState->Search.Marks())
        if (Mark.Shown())
            Rects.push_back(Magnified(Mark.Rect(), FZoom));
    return Rects;
}

void TTeachingLayer::Compose(TBitmap& Target, const TRect& Area) const
{
    ComposeLayer(FLayer, FZoom, FState->Search.Marks(), Target, Area);
}

std::string TTeachingLayer::Heading(int Step) const
{
    const auto I = static_cast<std::size_t>(Step - 1);
    std::string Text;
    const std::string& Format = FTexts.HeadingFormat;
    for (std::size_t At = 0; At < Format.size(); ++At) {
        if (Format.compare(At, 3, "{1}") == 0 || Format.compare(At, 3, "{2}") == 0) {
            Text += Format[At + 1] == '1' ? FTexts.Captions.at(I) : FTexts.Hints.at(I);
            At += 2;
        } else {
            Text += Format[At];
        }
    }
    return Text;
}

std::string AngleText(int Index, bool InRadians)
{
    // The lesson's points stand a whole number of degrees apart.
    return AngleText(TDegrees{Index * 360 / kPointCount}, InRadians);
}
