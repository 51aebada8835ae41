// The teaching layer's public class: it brings its marks to each moment the
// lesson shows, from the parts in InkMap, Sprites, LessonMarks,
// PlaceSearch and LayerCompose.

#include "TeachingLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "InkMap.h"
#include "LayerCompose.h"
#include "LessonMarks.h"
#include "PlaceSearch.h"
#include "Sprites.h"

namespace {

// A heading stands this far inside the picture's edges (as the lesson's
// marks place it), and keeps as far from the drawing.
constexpr int kHeadingMarginPixels = 6;

// The room of each step's heading, at the foot of the picture from its left
// edge. At their own size the headings take the picture's width, as they
// always have. Large, those of steps 1 to 3 keep to the blank left of the
// unit circle in both views, under which the angle's readout stands; the
// last step unrolls the curve across the picture, and its heading takes the
// picture's width under it.
std::array<int, 4> HeadingRooms(TSize PictureSize, const std::array<TProjection, 2>& Views, bool Large)
{
    const int Whole = PictureSize.Width - 2 * kHeadingMarginPixels;
    if (!Large)
        return {Whole, Whole, Whole, Whole};
    constexpr int kCirclePoints = 360;
    int Left = PictureSize.Width;
    for (const TProjection& View : Views)
        for (int I = 0; I < kCirclePoints; ++I) {
            const double T = kTwoPi * I / kCirclePoints;
            Left = std::min(Left, View.Project({std::cos(T), std::sin(T), 0}).X);
        }
    const int BesideCircle = std::clamp(Left - 2 * kHeadingMarginPixels, 1, Whole);
    return {BesideCircle, BesideCircle, BesideCircle, Whole};
}

} // namespace

struct TTeachingLayer::TState {
    TState(TSize PictureSize, const std::array<TProjection, 2>& Views, TCurveChoice Curve, TLabelWords Words,
           int Scale)
        : Ink(PictureSize), Sprites(std::move(Words), Scale, HeadingRooms(PictureSize, Views, Scale > 1)),
          Lesson(PictureSize, Views, Curve, Sprites), Search(PictureSize, Ink, kLeaderReachPixels * Scale)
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
                               bool AngleInRadians, TTexts Texts, bool Large)
    : FPictureSize(PictureSize), FViews(Views), FZoom(std::max(Zoom, 1)), FCosine(Cosine),
      FAngleInRadians(AngleInRadians), FTexts(std::move(Texts)), FLarge(Large),
      FLayer(PictureSize.Width * FZoom, PictureSize.Height * FZoom)
{
    FLayer.Fill(kClear);
    TLabelWords Words{{Heading(1), Heading(2), Heading(3), Heading(4)},
                      FTexts.Origin,
                      FTexts.Point,
                      FTexts.Foot,
                      FAngleInRadians};
    FState = std::make_unique<TState>(FPictureSize, FViews, TCurveChoice::Of(FCosine), std::move(Words),
                                      FLarge ? kLargeScale : 1);
}

TTeachingLayer::~TTeachingLayer() = default;

std::vector<TRect> TTeachingLayer::Show(const TLessonMoment& Moment, const TBitmap& Picture,
                                        const TBitmap* Highlight)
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
    // The layer over this one is taken where it has opaque pixels; where
    // they came or went the marks are looked at again.
    if (const std::vector<TRect> Over = S.Ink.LookOver(Highlight, FZoom); !Over.empty() && !Whole)
        Changed.insert(Changed.end(), Over.begin(), Over.end());
    S.Ink.Look(Picture);
    if (Whole)
        S.Ink.MarkStale(Picture.Rect());
    else
        for (const TRect& Area : Changed)
            S.Ink.MarkStale(Area);

    const TWantedMarks Wanted = S.Lesson.Wanted(Moment, Picture);
    const std::vector<TRect>& Moved = S.Search.Settle(Wanted, Changed, Whole);
    if (Moved.empty())
        return {};
    return RedrawLayer(FLayer, FZoom, S.Search.Marks(), Moved, &Picture);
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
    return RedrawLayer(FLayer, FZoom, S.Search.Marks(), Gone, nullptr);
}

std::vector<TRect> TTeachingLayer::Marks() const
{
    std::vector<TRect> Rects = MarkRects(FState->Search.Marks());
    for (TRect& Rect : Rects)
        Rect = Magnified(Rect, FZoom);
    return Rects;
}

std::vector<TTeachingLayer::TNamedLabel> TTeachingLayer::NamedLabels() const
{
    std::vector<TNamedLabel> Labels;
    const TMarks& Marks = FState->Search.Marks();
    for (const auto& [First, Name] : {std::pair{sOrigin, 'O'}, std::pair{sPoint, 'P'}, std::pair{sFoot, 'H'}})
        for (int View = 0; View < 2; ++View) {
            const TMark& Mark = Marks[static_cast<std::size_t>(First + View)];
            if (Mark.Shown() && Mark.Point)
                Labels.push_back({Name, View, *Mark.Point, Mark.Rect(), Mark.Over, Mark.Leader});
        }
    // The readout under the circle seen face on; the ticks' names in the
    // upper view, by the unrolled curve.
    constexpr int kLowerView = 0;
    constexpr int kUpperView = 1;
    if (const TMark& Mark = Marks[sReadout]; Mark.Shown() && Mark.Point)
        Labels.push_back({'A', kLowerView, *Mark.Point, Mark.Rect(), Mark.Over, Mark.Leader});
    for (int Slot = sThetaName; Slot < sEquation; ++Slot) {
        const TMark& Mark = Marks[static_cast<std::size_t>(Slot)];
        if (Mark.Shown() && Mark.Point)
            Labels.push_back(
                {Slot < sPlusName ? 'T' : 'L', kUpperView, *Mark.Point, Mark.Rect(), Mark.Over, Mark.Leader});
    }
    return Labels;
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
