// The lesson's marks: what a moment wants shown over the picture, and where.

#include "LessonMarks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Sizes in pixels of the unmagnified picture; the zoom magnifies the whole
// layer afterwards, pixel for pixel.
constexpr int kHeadingMarginPixels = 6;
// The space between a label and what it names.
constexpr int kGapPixels = 1;
constexpr int kReadoutGapPixels = 8;
// P and H move with the lesson; they look nearer than the other labels,
// which keeps them by their points and keeps the search cheap while they
// move.
constexpr int kMovingSearchPixels = 12;
// A θ tick reaches this far above and below its foot.
constexpr int kTickReachPixels = 4;
// The short axis of the +1 and −1 ticks of each half of the unrolled axis
// stands this far left of the curve's start or right of its end; the ticks
// run from it towards the curve.
constexpr int kAxisGapPixels = 8;
constexpr int kLevelTickPixels = 5;
// A segment deeper than this below the base line puts its tick's label
// above the line, away from the segment.
constexpr double kTallSegment = 0.5;
// Space vectors are carried this far before their screen direction is taken,
// so that rounding to pixels hardly turns them.
constexpr double kDirectionLength = 10.0;

// The lesson's segments are red.
constexpr TPixel kSegmentRed = 0xFFFF0000u;

constexpr int kLowerView = 0;
constexpr int kUpperView = 1;

TVector2 Normalised(TVector2 V, TVector2 Otherwise)
{
    const double Length = std::hypot(V.X, V.Y);
    return Length > 0 ? TVector2{V.X / Length, V.Y / Length} : Otherwise;
}

TVector3 Scaled(const TVector3& V, double K) { return {V.X * K, V.Y * K, V.Z * K}; }

} // namespace

bool NearestOwn(const TRect& Rect, TPoint Own, const std::vector<TPoint>& Rivals)
{
    // How far a point stands from the label's nearest pixel, squared.
    const auto From = [&](TPoint P) {
        const int Dx = std::clamp(P.X, Rect.Left, Rect.Right - 1) - P.X;
        const int Dy = std::clamp(P.Y, Rect.Top, Rect.Bottom - 1) - P.Y;
        return Dx * Dx + Dy * Dy;
    };
    // A rival is nearer by more than a pixel where its distance is under
    // the label's own less one.
    const double Nearer = std::max(0.0, std::sqrt(double(From(Own))) - 1);
    const double Within = Nearer * Nearer;
    constexpr double kSame = kSamePlacePixels * kSamePlacePixels;
    return std::none_of(Rivals.begin(), Rivals.end(), [&](TPoint Rival) {
        const int Theirs = From(Rival);
        const int Apart = (Rival.X - Own.X) * (Rival.X - Own.X) + (Rival.Y - Own.Y) * (Rival.Y - Own.Y);
        return Apart > kSame && (Theirs == 0 || Theirs < Within);
    });
}

TLessonMarks::TLessonMarks(TSize PictureSize, const std::array<TProjection, 2>& Views, TCurveChoice Curve,
                           TSprites& Sprites)
    : FBounds{0, 0, PictureSize.Width, PictureSize.Height}, FViews(Views), FCurve(Curve), FSprites(Sprites)
{
    for (const int View : {kLowerView, kUpperView}) {
        std::array<double, 3> Angles{};
        const TVector3 Axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (std::size_t I = 0; I < 3; ++I) {
            const TVector2 D = Direction(View, Axes[I]);
            Angles[I] = std::atan2(D.Y, D.X);
        }
        std::sort(Angles.begin(), Angles.end());
        double Widest = 0;
        double Middle = 0;
        for (std::size_t I = 0; I < Angles.size(); ++I) {
            const double From = Angles[I];
            const double To = I + 1 < Angles.size() ? Angles[I + 1] : Angles[0] + kTwoPi;
            if (To - From > Widest) {
                Widest = To - From;
                Middle = (From + To) / 2;
            }
        }
        FOriginSide[static_cast<std::size_t>(View)] = {std::cos(Middle), std::sin(Middle)};
    }
}

TVector2 TLessonMarks::Direction(int View, const TVector3& V) const
{
    const TPoint From = Pixel(View, {});
    const TPoint To = Pixel(View, Scaled(V, kDirectionLength));
    return Normalised({double(To.X - From.X), double(To.Y - From.Y)}, {0, 1});
}

TPoint TLessonMarks::Inside(const TSprite& Sprite, TPoint TopLeft) const
{
    return {std::clamp(TopLeft.X, 0, std::max(0, FBounds.Right - Sprite.Width)),
            std::clamp(TopLeft.Y, 0, std::max(0, FBounds.Bottom - Sprite.Height))};
}

TPoint TLessonMarks::Beside(const TSprite& Sprite, TPoint Anchor, TVector2 Towards, int Gap) const
{
    const TVector2 D = Normalised(Towards, {0, 1});
    const double HalfW = Sprite.Width / 2.0;
    const double HalfH = Sprite.Height / 2.0;
    // From the rectangle's centre to its edge along D.
    double ToEdge = std::numeric_limits<double>::max();
    if (std::abs(D.X) > 1e-9)
        ToEdge = std::min(ToEdge, HalfW / std::abs(D.X));
    if (std::abs(D.Y) > 1e-9)
        ToEdge = std::min(ToEdge, HalfH / std::abs(D.Y));
    // Anchor's pixel centre, carried out to the rectangle's centre.
    const double CX = Anchor.X + 0.5 + D.X * (Gap + ToEdge);
    const double CY = Anchor.Y + 0.5 + D.Y * (Gap + ToEdge);
    return Inside(Sprite, {static_cast<int>(std::floor(CX - HalfW + 0.5)),
                           static_cast<int>(std::floor(CY - HalfH + 0.5))});
}

TWantedMarks TLessonMarks::Wanted(const TLessonMoment& Moment, const TBitmap& Picture)
{
    TWantedMarks Wanted{};
    if (Moment.Step < 1 || Moment.Step > 4)
        return Wanted;
    const TSprite& Title = FSprites.Heading(Moment.Step);
    // The running step's caption stands under the drawing, at the foot of the
    // picture, where the rows below the circle seen face on are blank; placed
    // first of the labels, it keeps clear of what is drawn, and the angle's
    // readout keeps clear of it.
    Wanted[sHeading] = {
        &Title, Inside(Title, {kHeadingMarginPixels, FBounds.Bottom - kHeadingMarginPixels - Title.Height}),
        false};
    const TSprite& O = FSprites.OriginName();
    for (const int View : {kLowerView, kUpperView}) {
        const TPoint Anchor = Pixel(View, {});
        if (!Shows(Anchor))
            continue;
        TWanted& Origin = Wanted[sOrigin + View];
        Origin = {&O, Beside(O, Anchor, FOriginSide[static_cast<std::size_t>(View)], kGapPixels), false,
                  kSearchPixels, Anchor};
        // While the perpendiculars stand about it, O keeps nearer itself
        // than their ends, P and H: in step 3 than every place the turning
        // end takes, so that O's place holds while PH turns.
        if (Moment.Step == 2 || Moment.Step == 3) {
            std::vector<TPoint>& Rivals = Origin.Rivals;
            Rivals = PerpendicularEnds(View, Moment);
            Rivals.push_back(Pixel(View, Moment.P));
            if (Moment.Step == 2) {
                Rivals.push_back(Pixel(View, Moment.Foot));
            } else {
                const double C = std::cos(Moment.Theta);
                const double S = std::sin(Moment.Theta);
                for (int Turn = 0; Turn <= kTurnSteps; ++Turn)
                    Rivals.push_back(Pixel(View, TurningEnd(FCurve, C, S, Turn)));
            }
            std::sort(Rivals.begin(), Rivals.end(),
                      [](TPoint A, TPoint B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
            Rivals.erase(std::unique(Rivals.begin(), Rivals.end()), Rivals.end());
            // While step 2 drops the perpendiculars about it, O stands by
            // itself: a leader would run through them. (In step 3 the
            // turning end sweeps past O, and a leader may take it clear.)
            Origin.ByThePoint = Moment.Step == 2;
        }
    }
    // While the class sets θ by hand, the highlight names P, H and θ there:
    // the step's own would contradict it.
    if ((Moment.Step == 2 || Moment.Step == 3) && !Moment.HandTheta)
        AddPointAndFoot(Wanted, Moment);
    if (Moment.Step == 4 && Moment.Finished)
        AddCurveTicks(Wanted, Picture);
    return Wanted;
}

std::vector<TPoint> TLessonMarks::PerpendicularEnds(int View, const TLessonMoment& Moment) const
{
    // Step 2 drops them one a moment up to P's; step 3 stands them up in
    // turn, those before P's upright, those after it lying yet.
    std::vector<TPoint> Ends;
    const int Drawn = Moment.Step == 2 ? Moment.Point : kPointCount;
    for (int I = 0; I <= Drawn; ++I) {
        const double T = LessonAngle(I);
        const double C = std::cos(T);
        const double S = std::sin(T);
        if (Moment.Step == 3 && I < Moment.Point)
            Ends.push_back(Pixel(View, {C, S, CurveHeight(FCurve, T)}));
        else if (Moment.Step == 2 || I > Moment.Point)
            Ends.push_back(Pixel(View, PerpendicularFoot(FCurve, C, S)));
    }
    return Ends;
}

void TLessonMarks::AddPointAndFoot(TWantedMarks& Wanted, const TLessonMoment& Moment)
{
    // H is the end of PH that is not P: the foot of the perpendicular in
    // step 2, its turning end in step 3.
    const TVector3& P = Moment.P;
    const TVector3& H = Moment.Foot;
    const TVector3 AwayFromAxis = FCurve.Cosine() ? TVector3{-1, 0, 0} : TVector3{0, -1, 0};
    const TSprite& PName = FSprites.PointName();
    const TSprite& HName = FSprites.FootName();
    for (const int View : {kLowerView, kUpperView}) {
        const TPoint PPixel = Pixel(View, P);
        const TPoint HPixel = Pixel(View, H);
        if (Shows(PPixel))
            Wanted[sPoint + View] = {&PName, Beside(PName, PPixel, Direction(View, P), kGapPixels), false,
                                     kMovingSearchPixels, PPixel};
        // H goes on the far side from P; where the two meet, off the axis.
        const TVector2 Apart{double(HPixel.X - PPixel.X), double(HPixel.Y - PPixel.Y)};
        const TVector2 Away =
            std::abs(Apart.X) + std::abs(Apart.Y) >= 2 ? Apart : Direction(View, AwayFromAxis);
        // In step 2 the perpendiculars crowd the axis H lies on: H looks as
        // far as the other labels do rather than go unnamed. The search
        // takes the nearest free place, so where one is near, it is that.
        if (Shows(HPixel))
            Wanted[sFoot + View] = {&HName, Beside(HName, HPixel, Away, kGapPixels),
                                    false,  Moment.Step == 2 ? kSearchPixels : kMovingSearchPixels,
                                    HPixel, PerpendicularEnds(View, Moment)};
    }
    // The angle reads under the circle seen face on, where the eye follows P.
    const TPoint Bottom = Pixel(kLowerView, {0, -1, 0});
    if (Shows(Bottom)) {
        const TSprite& Angle = FSprites.Readout(Moment.Point);
        Wanted[sReadout] = {&Angle, Beside(Angle, Bottom, {0, 1}, kReadoutGapPixels), false, kSearchPixels,
                            Bottom};
    }
}

TWanted TLessonMarks::NameOf(const TWanted& Tick, const TSprite& Name, TPoint Preferred)
{
    // A tick's name names the tick's pixel nearest its own centre.
    const TPoint Centre{Preferred.X + Name.Width / 2, Preferred.Y + Name.Height / 2};
    const TPoint Named{std::clamp(Centre.X, Tick.Preferred.X, Tick.Preferred.X + Tick.Sprite->Width - 1),
                       std::clamp(Centre.Y, Tick.Preferred.Y, Tick.Preferred.Y + Tick.Sprite->Height - 1)};
    return {&Name, Preferred, false, kSearchPixels, Named};
}

TVector3 TLessonMarks::TickFoot(int Quarter)
{
    // The tick hangs from the unrolled axis where the picture draws it, at a
    // quarter turn's angle.
    return UnrolledFoot(Quarter * kTwoPi / 4);
}

int TLessonMarks::SegmentEndRow(int Index, const TBitmap& Picture) const
{
    const double Height = CurveHeight(FCurve, LessonAngle(Index));
    const TVector3 Foot = FinalFoot(Index);
    const TPoint Base = Pixel(kUpperView, Foot);
    const TPoint Top = Pixel(kUpperView, {Foot.X, Foot.Y, Height});
    // A line leaves out its last pixel: the top shows only where the segment
    // was drawn from the top down, which the picture tells.
    if (Shows(Top) && Top.X < Picture.Width() && Top.Y < Picture.Height() &&
        Picture.Pixel(Top.X, Top.Y) == kSegmentRed)
        return Top.Y;
    return Top.Y + (Base.Y > Top.Y ? 1 : Base.Y < Top.Y ? -1 : 0);
}

void TLessonMarks::AddCurveTicks(TWantedMarks& Wanted, const TBitmap& Picture)
{
    const int Reach = kTickReachPixels;
    const TSprite& Upright = FSprites.Line(1, 2 * Reach + 1);
    const char* const Names[] = {"0", "π/2", "π", "3π/2", "2π"};
    for (int Quarter = 0; Quarter <= 4; ++Quarter) {
        const TPoint Foot = Pixel(kUpperView, TickFoot(Quarter));
        if (!Shows(Foot))
            continue;
        Wanted[sThetaTick + Quarter] = {&Upright, {Foot.X, Foot.Y - Reach}, true};
        // The label stands on the side of the base line the segment there
        // leaves free.
        const double Height = CurveHeight(FCurve, Quarter * kTwoPi / 4);
        const TVector2 Side = Height < -kTallSegment ? TVector2{0, -1} : TVector2{0, 1};
        const TSprite& Name = FSprites.Text(Names[Quarter]);
        Wanted[sThetaName + Quarter] =
            NameOf(Wanted[sThetaTick + Quarter], Name, Beside(Name, Foot, Side, Reach + kGapPixels));
    }
    AddLevelTicks(Wanted, Picture, 0);
    AddLevelTicks(Wanted, Picture, 1);
    // Each tick's name keeps nearer its own tick than the others'.
    for (const auto& [First, Last] : {std::pair{sThetaName, sPlusName}, std::pair{sPlusName, sEquation}})
        for (int Slot = First; Slot < Last; ++Slot)
            for (int Other = First; Other < Last; ++Other)
                if (Other != Slot && Wanted[Slot].Names && Wanted[Other].Names)
                    Wanted[Slot].Rivals.push_back(*Wanted[Other].Names);
    // The curve's equation above the top of the sine at π/2, where the
    // cosine's would be for the cosine.
    const TVector3 Quarter = TickFoot(1);
    const TPoint Top = Pixel(kUpperView, {Quarter.X, Quarter.Y, 1});
    if (Shows(Top)) {
        const TSprite& Equation = FSprites.Text(FCurve.Cosine() ? "y = cos θ" : "y = sin θ");
        Wanted[sEquation] = {&Equation, Beside(Equation, Top, {0, -1}, 2 * kGapPixels)};
    }
}

void TLessonMarks::AddLevelTicks(TWantedMarks& Wanted, const TBitmap& Picture, int Half)
{
    // The axis bends between the two lines of contact that never peel: the
    // half before the bend holds the points up to the first of them, the
    // half after it the points from the second on. The two halves lie in
    // planes 4° apart, so the levels of one are not the other's: each half
    // gets its own ticks, level with the ends of its own segments.
    const int First = Half == 0 ? 0 : kLastContactFromEnd;
    const int Last = Half == 0 ? kLastContactFromStart : kPointCount;
    // A half has a crest (or a trough) where one of its points comes within
    // a lesson step of the curve's top (or bottom): the sine's trough at
    // 3π/2 lies in the bend, a step from either half's end point.
    const double Reached = std::cos(LessonAngle(1));
    int TopRow = std::numeric_limits<int>::max();
    int BottomRow = std::numeric_limits<int>::min();
    for (int I = First; I <= Last; ++I) {
        const double Height = CurveHeight(FCurve, LessonAngle(I));
        // The drawn crest is the highest drawn end: rows, not heights, since
        // the half's base line slopes a little in the picture.
        if (Height >= Reached)
            TopRow = std::min(TopRow, SegmentEndRow(I, Picture));
        if (Height <= -Reached)
            BottomRow = std::max(BottomRow, SegmentEndRow(I, Picture));
    }
    const bool HasTop = TopRow != std::numeric_limits<int>::max();
    const bool HasBottom = BottomRow != std::numeric_limits<int>::min();
    if (!HasTop && !HasBottom)
        return;
    // The axis stands beside the half's outer end and reaches from its base
    // line to each of its levels.
    const TPoint End = Pixel(kUpperView, FinalFoot(Half == 0 ? 0 : kPointCount));
    const int Outwards = Half == 0 ? -1 : 1;
    const int AxisX = End.X + Outwards * kAxisGapPixels;
    const int From = HasTop ? std::min(TopRow, End.Y) : End.Y;
    const int To = HasBottom ? std::max(BottomRow, End.Y) : End.Y;
    if (!Shows({AxisX, From}) || !Shows({AxisX, To}))
        return;
    Wanted[sLevelAxis + Half] = {&FSprites.Line(1, To - From + 1), {AxisX, From}, true};
    const TSprite& Level = FSprites.Line(kLevelTickPixels, 1);
    // The ticks run from the axis towards the curve.
    const int TickX = Half == 0 ? AxisX + 1 : AxisX - kLevelTickPixels;
    const TVector2 Out{double(Outwards), 0};
    if (HasTop) {
        const TSprite& Plus = FSprites.Text("1");
        Wanted[sPlusTick + Half] = {&Level, {TickX, TopRow}, true};
        Wanted[sPlusName + Half] =
            NameOf(Wanted[sPlusTick + Half], Plus, Beside(Plus, {AxisX, TopRow}, Out, kGapPixels + 1));
    }
    if (HasBottom) {
        const TSprite& Minus = FSprites.Text("−1");
        Wanted[sMinusTick + Half] = {&Level, {TickX, BottomRow}, true};
        Wanted[sMinusName + Half] =
            NameOf(Wanted[sMinusTick + Half], Minus, Beside(Minus, {AxisX, BottomRow}, Out, kGapPixels + 1));
    }
}
