#include "TeachingLayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <span>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Glyphs.h"
#include "Views.h"

namespace {

// Sizes in pixels of the unmagnified picture; the zoom magnifies the whole
// layer afterwards, pixel for pixel.
constexpr int kHeadingMarginPixels = 6;
// The white halo about each glyph, and the space between a label and what
// it names.
constexpr int kHaloPixels = 2;
constexpr int kGapPixels = 1;
constexpr int kReadoutGapPixels = 8;
// A label whose own place is taken looks for the nearest free place within
// this distance; farther off, it would no longer read as naming its point.
// Where nothing is free that near (O while the perpendiculars fill the
// circle), the label is left out until a place comes free: a label never
// hides a line of the lesson's picture.
constexpr int kSearchPixels = 24;
// P and H move with the lesson; they look nearer still, which keeps them by
// their points and keeps the search cheap while they move.
constexpr int kMovingSearchPixels = 12;
// A θ tick reaches this far above and below its foot.
constexpr int kTickReachPixels = 4;
// The short axis of the +1 and −1 ticks stands this far left of the curve's
// start; the ticks run from it towards the curve.
constexpr int kAxisGapPixels = 8;
constexpr int kLevelTickPixels = 5;
// A segment deeper than this below the base line puts its tick's label
// above the line, away from the segment.
constexpr double kTallSegment = 0.5;
// Space vectors are carried this far before their screen direction is taken,
// so that rounding to pixels hardly turns them.
constexpr double kDirectionLength = 10.0;

constexpr TPixel kClear = 0;
constexpr TPixel kTextInk = 0xFF202020u;
constexpr TPixel kTickInk = 0xFF000000u;
constexpr TPixel kHalo = 0xFFFFFFFFu;
// The lesson's picture is white where nothing is drawn; its segments red.
constexpr TPixel kBlank = 0xFFFFFFFFu;
constexpr TPixel kSegmentRed = 0xFFFF0000u;

constexpr int kLowerView = 0;
constexpr int kUpperView = 1;

// The marks, in the order they are placed: each label keeps clear of those
// placed before it, so the fixed ticks come first.
enum TSlot : int {
    sThetaTick,
    sLevelAxis = sThetaTick + 5,
    sPlusTick,
    sMinusTick,
    sHeading,
    sOrigin,
    sPoint = sOrigin + 2,
    sFoot = sPoint + 2,
    sReadout = sFoot + 2,
    sThetaName,
    sPlusName = sThetaName + 5,
    sMinusName,
    sEquation,
    kSlotCount
};

struct TVector2 {
    double X = 0;
    double Y = 0;
};

TVector2 Normalised(TVector2 V, TVector2 Otherwise)
{
    const double Length = std::hypot(V.X, V.Y);
    return Length > 0 ? TVector2{V.X / Length, V.Y / Length} : Otherwise;
}

TVector3 Scaled(const TVector3& V, double K) { return {V.X * K, V.Y * K, V.Z * K}; }

bool Meets(const TRect& A, const TRect& B) { return !A.Intersected(B).IsEmpty(); }

TRect Grown(const TRect& R, int By) { return {R.Left - By, R.Top - By, R.Right + By, R.Bottom + By}; }

TRect Scaled(const TRect& R, int Zoom)
{
    return {R.Left * Zoom, R.Top * Zoom, R.Right * Zoom, R.Bottom * Zoom};
}

using TBits = std::uint64_t;
constexpr int kBitsPerWord = 64;
constexpr TBits kAllBits = ~TBits{0};

int WordsFor(int Bits) { return (Bits + kBitsPerWord - 1) / kBitsPerWord; }

// Bit X set where Pixels[X] is not blank, for Count (at most 64) pixels.
TBits DrawnBits(const TPixel* Pixels, int Count)
{
    TBits Bits = 0;
    int X = 0;
#if defined(__SSE2__)
    // Four pixels at a time: blank is all ones, and a lane's sign bit tells.
    const __m128i Blank = _mm_set1_epi32(-1);
    for (; X + 4 <= Count; X += 4) {
        const __m128i Four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pixels + X));
        const int Same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(Four, Blank)));
        Bits |= TBits(~Same & 0xF) << X;
    }
#endif
    for (; X < Count; ++X)
        Bits |= TBits{Pixels[X] != kBlank} << X;
    return Bits;
}

// The first clear bit of Row at From or after it, or -1.
int FirstOpen(std::span<const TBits> Row, int From)
{
    for (int I = From / kBitsPerWord; I < static_cast<int>(Row.size()); ++I) {
        TBits Open = ~Row[static_cast<std::size_t>(I)];
        if (I == From / kBitsPerWord)
            Open &= kAllBits << (From % kBitsPerWord);
        if (Open)
            return I * kBitsPerWord + std::countr_zero(Open);
    }
    return -1;
}

// The last clear bit of Row at To or before it, or -1.
int LastOpen(std::span<const TBits> Row, int To)
{
    for (int I = To / kBitsPerWord; I >= 0; --I) {
        TBits Open = ~Row[static_cast<std::size_t>(I)];
        if (I == To / kBitsPerWord && To % kBitsPerWord != kBitsPerWord - 1)
            Open &= (TBits{1} << (To % kBitsPerWord + 1)) - 1;
        if (Open)
            return I * kBitsPerWord + kBitsPerWord - 1 - std::countl_zero(Open);
    }
    return -1;
}

// Row[X] becomes the OR of Row[X] to Row[X + By]: bit X takes bit X + By, the
// bits beyond the row's end being set.
void OrShifted(std::span<TBits> Row, int By)
{
    const int Words = static_cast<int>(Row.size());
    if (Words == 1 && By < kBitsPerWord) {
        Row[0] |= (Row[0] >> By) | (kAllBits << (kBitsPerWord - By));
        return;
    }
    const int Whole = By / kBitsPerWord;
    const int Part = By % kBitsPerWord;
    const auto At = [&](int I) { return I < Words ? Row[static_cast<std::size_t>(I)] : kAllBits; };
    for (int I = 0; I < Words; ++I) {
        const TBits Low = At(I + Whole);
        const TBits High = At(I + Whole + 1);
        Row[static_cast<std::size_t>(I)] |= Part ? (Low >> Part) | (High << (kBitsPerWord - Part)) : Low;
    }
}

} // namespace

struct TTeachingLayer::TState {
    // One mark's pixels: opaque where it shows, kClear elsewhere.
    struct TSprite {
        int Width = 0;
        int Height = 0;
        std::vector<TPixel> Pixels;
    };
    // A mark as a moment wants it: its picture and its own place.
    struct TWanted {
        const TSprite* Sprite = nullptr;
        TPoint Preferred;
        // A tick stands where it is; a label may move to a free place.
        bool Fixed = false;
        int Reach = kSearchPixels;
        // Where no free place is within reach: the label's strokes alone,
        // without their white halo, drawn at its own place, so that every
        // line of the picture stays visible between them.
        const TSprite* Strokes = nullptr;
    };
    struct TMark {
        const TSprite* Sprite = nullptr;
        TPoint Preferred;
        TPoint TopLeft;
        bool Fixed = false;
        int Reach = kSearchPixels;
        // Nothing free was found: the label is not drawn.
        bool Crowded = false;
        TRect Rect() const { return TRect::FromSize(TopLeft.X, TopLeft.Y, Sprite->Width, Sprite->Height); }
    };
    using TMarks = std::array<TMark, kSlotCount>;
    using TWantedMarks = std::array<TWanted, kSlotCount>;

    TTeachingLayer& Layer;
    TRect Bounds;
    std::unordered_map<std::string, std::unique_ptr<TSprite>> Sprites;
    std::array<const TSprite*, 4> Headings{};
    std::array<const TSprite*, kPointCount + 1> Readouts{};
    // The names of O, P and H, looked up once.
    const TSprite* OName = nullptr;
    const TSprite* PName = nullptr;
    const TSprite* HName = nullptr;
    // O goes into the widest opening between the three half-axes of a view.
    std::array<TVector2, 2> OriginSide;
    TMarks Marks;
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
    // Scratch space kept between moments.
    std::vector<TRect> Moved;
    std::vector<TRect> Taken;
    // One bit a pixel of the lesson's picture, set where something is drawn:
    // a label's place is looked at 64 pixels at a time. The bits are kept in
    // tiles of one word by kTileRows rows; the areas a moment changed make
    // their tiles stale, and a stale tile is read from the picture only when
    // a label looks at it.
    static constexpr int kTileRows = 8;
    int InkWords = 0;
    std::vector<TBits> Ink;
    std::vector<bool> Stale;
    const TBitmap* Picture = nullptr;
    // The search's rows of places, one bit a place, set where a label cannot go.
    std::vector<TBits> Blocked;

    explicit TState(TTeachingLayer& Owner);

    TPoint Pixel(int View, const TVector3& P) const
    {
        return Layer.FViews[static_cast<std::size_t>(View)].Project(P);
    }
    TVector2 Direction(int View, const TVector3& V) const;
    bool Shows(TPoint P) const { return Bounds.Contains(P.X, P.Y); }

    const TSprite& Text(const std::string& Text);
    const TSprite& Line(int Width, int Height);
    const TSprite& Readout(int Index);
    // Sprite's letters without their halo.
    const TSprite& Strokes(const TSprite& Sprite);
    const TSprite& Heading(int Step);

    // The top-left that puts Sprite Gap pixels from Anchor in the direction
    // Towards, measured from its nearest edge, kept inside the picture.
    TPoint Beside(const TSprite& Sprite, TPoint Anchor, TVector2 Towards, int Gap) const;
    TPoint Inside(const TSprite& Sprite, TPoint TopLeft) const;

    TWantedMarks Wanted(const TLessonMoment& Moment, const TBitmap& Picture);
    void AddPointAndFoot(TWantedMarks& Wanted, const TLessonMoment& Moment);
    void AddCurveTicks(TWantedMarks& Wanted, const TBitmap& Picture);
    // The foot the last step's picture draws for angle Quarter · π/2.
    static TVector3 TickFoot(int Quarter);
    // The row of the last red pixel of the segment the last step leaves at
    // lesson point Index, in the upper view.
    int SegmentEndRow(int Index, const TBitmap& Picture) const;

    // Whether Mark, placed before, stands where a fresh search would put it,
    // given the picture's changes (Whole: all of it) and the marks moved so far.
    bool StillPlaced(const TMark& Mark, const std::vector<TRect>& Changed, bool Whole);
    // The first free place for Wanted, nearest its own first.
    TMark Place(const TWanted& Wanted);
    bool Free(const TRect& Rect);
    // The ink within Area may have changed.
    void MarkStale(const TRect& Area);
    // Brings the ink bits of the stale tiles within Area up to the picture.
    void Refresh(const TRect& Area);
    // Whether anything is drawn within Area (inside the picture).
    bool Inked(const TRect& Area);
    // Bits Left to Left + Count of row Y of the ink into Out, the bits beyond
    // Count set.
    void InkBits(int Y, int Left, int Count, std::span<TBits> Out) const;

    // Brings the layer's pixels within Areas (unmagnified) to the marks;
    // returns the areas in the layer's pixels.
    std::vector<TRect> Redraw(const std::vector<TRect>& Areas);
};

TTeachingLayer::TState::TState(TTeachingLayer& Owner)
    : Layer(Owner), Bounds{0, 0, Owner.FPictureSize.Width, Owner.FPictureSize.Height}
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
        OriginSide[static_cast<std::size_t>(View)] = {std::cos(Middle), std::sin(Middle)};
    }
}

TVector2 TTeachingLayer::TState::Direction(int View, const TVector3& V) const
{
    const TPoint From = Pixel(View, {});
    const TPoint To = Pixel(View, Scaled(V, kDirectionLength));
    return Normalised({double(To.X - From.X), double(To.Y - From.Y)}, {0, 1});
}

const TTeachingLayer::TState::TSprite& TTeachingLayer::TState::Text(const std::string& Text)
{
    const std::string Key = "T" + Text;
    if (const auto Found = Sprites.find(Key); Found != Sprites.end())
        return *Found->second;
    const TGlyphFace& Face = kMinchoLabelFace;
    // The inked box of the text, from the pen's start at the top of the cell.
    TRect Ink;
    int PenX = 0;
    ForEachCodePoint(Text, [&](char32_t Code) {
        const TGlyph& Glyph = Face.Find(Code);
        Ink = Ink.United(TRect::FromSize(PenX + Glyph.Left, Glyph.Top, Glyph.Width, Glyph.Height));
        PenX += Glyph.Advance;
    });
    auto Sprite = std::make_unique<TSprite>();
    if (!Ink.IsEmpty()) {
        const int W = Ink.Width() + 2 * kHaloPixels;
        const int H = Ink.Height() + 2 * kHaloPixels;
        Sprite->Width = W;
        Sprite->Height = H;
        std::vector<TPixel>& Pixels = Sprite->Pixels;
        Pixels.assign(static_cast<std::size_t>(W) * H, kClear);
        const auto At = [&](int X, int Y) -> TPixel& { return Pixels[static_cast<std::size_t>(Y) * W + X]; };
        // The ink, then the halo: every pixel within kHaloPixels of ink.
        std::vector<TPoint> Inked;
        PenX = 0;
        ForEachCodePoint(Text, [&](char32_t Code) {
            const TGlyph& Glyph = Face.Find(Code);
            for (int R = 0; R < Glyph.Height; ++R)
                for (int C = 0; C < Glyph.Width; ++C)
                    if (Glyph.Inked(C, R, Face.Bits))
                        Inked.push_back({PenX + Glyph.Left + C - Ink.Left + kHaloPixels,
                                         Glyph.Top + R - Ink.Top + kHaloPixels});
            PenX += Glyph.Advance;
        });
        constexpr int kReach = kHaloPixels * kHaloPixels + 1;
        for (const TPoint P : Inked)
            for (int Dy = -kHaloPixels; Dy <= kHaloPixels; ++Dy)
                for (int Dx = -kHaloPixels; Dx <= kHaloPixels; ++Dx)
                    if (Dx * Dx + Dy * Dy <= kReach)
                        At(P.X + Dx, P.Y + Dy) = kHalo;
        for (const TPoint P : Inked)
            At(P.X, P.Y) = kTextInk;
        // The holes of the letters (the ring of an O) take the halo too, so
        // that no line of the picture shows through a letter: whatever the
        // outside cannot reach.
        std::vector<bool> Outside(Pixels.size(), false);
        std::vector<TPoint> Pending;
        const auto Reach = [&](int X, int Y) {
            const std::size_t I = static_cast<std::size_t>(Y) * W + X;
            if (Pixels[I] == kClear && !Outside[I]) {
                Outside[I] = true;
                Pending.push_back({X, Y});
            }
        };
        for (int X = 0; X < W; ++X) {
            Reach(X, 0);
            Reach(X, H - 1);
        }
        for (int Y = 0; Y < H; ++Y) {
            Reach(0, Y);
            Reach(W - 1, Y);
        }
        while (!Pending.empty()) {
            const TPoint P = Pending.back();
            Pending.pop_back();
            if (P.X > 0)
                Reach(P.X - 1, P.Y);
            if (P.X + 1 < W)
                Reach(P.X + 1, P.Y);
            if (P.Y > 0)
                Reach(P.X, P.Y - 1);
            if (P.Y + 1 < H)
                Reach(P.X, P.Y + 1);
        }
        for (std::size_t I = 0; I < Pixels.size(); ++I)
            if (Pixels[I] == kClear && !Outside[I])
                Pixels[I] = kHalo;
    }
    return *Sprites.emplace(Key, std::move(Sprite)).first->second;
}

const TTeachingLayer::TState::TSprite& TTeachingLayer::TState::Line(int Width, int Height)
{
    std::string Key = "L";
    Key += std::to_string(Width);
    Key += 'x';
    Key += std::to_string(Height);
    if (const auto Found = Sprites.find(Key); Found != Sprites.end())
        return *Found->second;
    auto Sprite = std::make_unique<TSprite>();
    Sprite->Width = Width;
    Sprite->Height = Height;
    Sprite->Pixels.assign(static_cast<std::size_t>(Width) * Height, kTickInk);
    return *Sprites.emplace(Key, std::move(Sprite)).first->second;
}

const TTeachingLayer::TState::TSprite& TTeachingLayer::TState::Strokes(const TSprite& Sprite)
{
    std::string Key = "S";
    Key += std::to_string(reinterpret_cast<std::uintptr_t>(&Sprite));
    if (const auto Found = Sprites.find(Key); Found != Sprites.end())
        return *Found->second;
    auto Bare = std::make_unique<TSprite>(Sprite);
    for (TPixel& Pixel : Bare->Pixels)
        if (Pixel == kHalo)
            Pixel = kClear;
    return *Sprites.emplace(Key, std::move(Bare)).first->second;
}

const TTeachingLayer::TState::TSprite& TTeachingLayer::TState::Readout(int Index)
{
    const int I = std::clamp(Index, 0, kPointCount);
    const TSprite*& Sprite = Readouts[static_cast<std::size_t>(I)];
    if (!Sprite)
        Sprite = &Text("θ = " + AngleText(I, Layer.FAngleInRadians));
    return *Sprite;
}

const TTeachingLayer::TState::TSprite& TTeachingLayer::TState::Heading(int Step)
{
    const TSprite*& Sprite = Headings[static_cast<std::size_t>(Step - 1)];
    if (!Sprite)
        Sprite = &Text(Layer.Heading(Step));
    return *Sprite;
}

TPoint TTeachingLayer::TState::Inside(const TSprite& Sprite, TPoint TopLeft) const
{
    return {std::clamp(TopLeft.X, 0, std::max(0, Bounds.Right - Sprite.Width)),
            std::clamp(TopLeft.Y, 0, std::max(0, Bounds.Bottom - Sprite.Height))};
}

TPoint TTeachingLayer::TState::Beside(const TSprite& Sprite, TPoint Anchor, TVector2 Towards, int Gap) const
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

TTeachingLayer::TState::TWantedMarks TTeachingLayer::TState::Wanted(const TLessonMoment& Moment,
                                                                    const TBitmap& Picture)
{
    TWantedMarks Wanted{};
    if (Moment.Step < 1 || Moment.Step > 4)
        return Wanted;
    const TSprite& Title = Heading(Moment.Step);
    // The running step's caption stands under the drawing, at the foot of the
    // picture, where the rows below the circle seen face on are blank; placed
    // first of the labels, it keeps clear of what is drawn, and the angle's
    // readout keeps clear of it.
    Wanted[sHeading] = {
        &Title, Inside(Title, {kHeadingMarginPixels, Bounds.Bottom - kHeadingMarginPixels - Title.Height}),
        false};
    if (!OName) {
        OName = &Text(Layer.FTexts.Origin);
        PName = &Text(Layer.FTexts.Point);
        HName = &Text(Layer.FTexts.Foot);
    }
    const TSprite& O = *OName;
    for (const int View : {kLowerView, kUpperView}) {
        const TPoint Anchor = Pixel(View, {});
        if (Shows(Anchor))
            Wanted[sOrigin + View] = {
                &O, Beside(O, Anchor, OriginSide[static_cast<std::size_t>(View)], kGapPixels)};
    }
    if (Moment.Step == 2 || Moment.Step == 3)
        AddPointAndFoot(Wanted, Moment);
    if (Moment.Step == 4 && Moment.Finished)
        AddCurveTicks(Wanted, Picture);
    return Wanted;
}

void TTeachingLayer::TState::AddPointAndFoot(TWantedMarks& Wanted, const TLessonMoment& Moment)
{
    const double Theta = LessonAngle(Moment.Point);
    const TVector3 P{std::cos(Theta), std::sin(Theta), 0};
    // Step 2 drops the perpendicular to the x axis for the sine, to the y
    // axis for the cosine; step 3 turns it about P, and H is its turning end.
    const TVector3 H = Moment.Step == 3 ? Moment.Foot
                       : Layer.FCosine  ? TVector3{0, P.Y, 0}
                                        : TVector3{P.X, 0, 0};
    const TVector3 AwayFromAxis = Layer.FCosine ? TVector3{-1, 0, 0} : TVector3{0, -1, 0};
    for (const int View : {kLowerView, kUpperView}) {
        const TPoint PPixel = Pixel(View, P);
        const TPoint HPixel = Pixel(View, H);
        if (Shows(PPixel))
            Wanted[sPoint + View] = {PName, Beside(*PName, PPixel, Direction(View, P), kGapPixels), false,
                                     kMovingSearchPixels};
        // H goes on the far side from P; where the two meet, off the axis.
        const TVector2 Apart{double(HPixel.X - PPixel.X), double(HPixel.Y - PPixel.Y)};
        const TVector2 Away =
            std::abs(Apart.X) + std::abs(Apart.Y) >= 2 ? Apart : Direction(View, AwayFromAxis);
        // In step 2 the perpendiculars crowd the axis H lies on: H looks as
        // far as the other labels do rather than go unnamed. The search
        // takes the nearest free place, so where one is near, it is that.
        if (Shows(HPixel))
            Wanted[sFoot + View] = {HName, Beside(*HName, HPixel, Away, kGapPixels), false,
                                    Moment.Step == 2 ? kSearchPixels : kMovingSearchPixels,
                                    Moment.Step == 2 ? &Strokes(*HName) : nullptr};
    }
    // The angle reads under the circle seen face on, where the eye follows P.
    const TPoint Bottom = Pixel(kLowerView, {0, -1, 0});
    if (Shows(Bottom)) {
        const TSprite& Angle = Readout(Moment.Point);
        Wanted[sReadout] = {&Angle, Beside(Angle, Bottom, {0, 1}, kReadoutGapPixels)};
    }
}

TVector3 TTeachingLayer::TState::TickFoot(int Quarter)
{
    // A quarter turn is 22.5 lesson points. At a whole point the tick hangs
    // from that point's foot; between two points the picture joins their
    // feet with a straight line (the base line on one peeled plane, where the
    // foot goes linearly with θ; the circle's chord across the bend at 3π/2),
    // and the tick hangs from its middle.
    const int TwiceIndex = Quarter * kPointCount / 2;
    const TVector3 A = FinalFoot(TwiceIndex / 2);
    if (TwiceIndex % 2 == 0)
        return A;
    const TVector3 B = FinalFoot(TwiceIndex / 2 + 1);
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2, (A.Z + B.Z) / 2};
}

int TTeachingLayer::TState::SegmentEndRow(int Index, const TBitmap& Picture) const
{
    const double Theta = LessonAngle(Index);
    const double Height = Layer.FCosine ? std::cos(Theta) : std::sin(Theta);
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

void TTeachingLayer::TState::AddCurveTicks(TWantedMarks& Wanted, const TBitmap& Picture)
{
    const int Reach = kTickReachPixels;
    const TSprite& Upright = Line(1, 2 * Reach + 1);
    const char* const Names[] = {"0", "π/2", "π", "3π/2", "2π"};
    for (int Quarter = 0; Quarter <= 4; ++Quarter) {
        const TPoint Foot = Pixel(kUpperView, TickFoot(Quarter));
        if (!Shows(Foot))
            continue;
        Wanted[sThetaTick + Quarter] = {&Upright, {Foot.X, Foot.Y - Reach}, true};
        // The label stands on the side of the base line the segment there
        // leaves free.
        const double Theta = Quarter * kTwoPi / 4;
        const double Height = Layer.FCosine ? std::cos(Theta) : std::sin(Theta);
        const TVector2 Side = Height < -kTallSegment ? TVector2{0, -1} : TVector2{0, 1};
        const TSprite& Name = Text(Names[Quarter]);
        Wanted[sThetaName + Quarter] = {&Name, Beside(Name, Foot, Side, Reach + kGapPixels)};
    }
    // +1 and −1 level with the ends of the highest and the lowest segment, on
    // a short axis left of the curve's start, the ticks towards the curve.
    int Crest = 0;
    int Trough = 0;
    for (int I = 0; I <= kPointCount; ++I) {
        const double H = Layer.FCosine ? std::cos(LessonAngle(I)) : std::sin(LessonAngle(I));
        const double HCrest = Layer.FCosine ? std::cos(LessonAngle(Crest)) : std::sin(LessonAngle(Crest));
        const double HTrough = Layer.FCosine ? std::cos(LessonAngle(Trough)) : std::sin(LessonAngle(Trough));
        if (H > HCrest)
            Crest = I;
        if (H < HTrough)
            Trough = I;
    }
    const int TopRow = SegmentEndRow(Crest, Picture);
    const int BottomRow = SegmentEndRow(Trough, Picture);
    const TPoint Start = Pixel(kUpperView, FinalFoot(0));
    const int AxisX = Start.X - kAxisGapPixels;
    if (!Shows({AxisX, TopRow}) || !Shows({AxisX, BottomRow}) || BottomRow < TopRow)
        return;
    Wanted[sLevelAxis] = {&Line(1, BottomRow - TopRow + 1), {AxisX, TopRow}, true};
    const TSprite& Level = Line(kLevelTickPixels, 1);
    Wanted[sPlusTick] = {&Level, {AxisX + 1, TopRow}, true};
    Wanted[sMinusTick] = {&Level, {AxisX + 1, BottomRow}, true};
    const TSprite& Plus = Text("1");
    const TSprite& Minus = Text("−1");
    Wanted[sPlusName] = {&Plus, Beside(Plus, {AxisX, TopRow}, {-1, 0}, kGapPixels + 1)};
    Wanted[sMinusName] = {&Minus, Beside(Minus, {AxisX, BottomRow}, {-1, 0}, kGapPixels + 1)};
    // The curve's equation above the top of the sine at π/2, where the
    // cosine's would be for the cosine.
    const TVector3 Quarter = TickFoot(1);
    const TPoint Top = Pixel(kUpperView, {Quarter.X, Quarter.Y, 1});
    if (Shows(Top)) {
        const TSprite& Equation = Text(Layer.FCosine ? "y = cos θ" : "y = sin θ");
        Wanted[sEquation] = {&Equation, Beside(Equation, Top, {0, -1}, 2 * kGapPixels)};
    }
}

bool TTeachingLayer::TState::Free(const TRect& Rect)
{
    if (Rect.Left < 0 || Rect.Top < 0 || Rect.Right > Bounds.Right || Rect.Bottom > Bounds.Bottom)
        return false;
    for (const TRect& Other : Taken)
        if (Meets(Other, Rect))
            return false;
    return !Inked(Rect);
}

void TTeachingLayer::TState::MarkStale(const TRect& Wanted)
{
    const TRect Area = Wanted.Intersected(Bounds);
    if (Area.IsEmpty())
        return;
    for (int Row = Area.Top / kTileRows; Row <= (Area.Bottom - 1) / kTileRows; ++Row)
        for (int Word = Area.Left / kBitsPerWord; Word <= (Area.Right - 1) / kBitsPerWord; ++Word)
            Stale[static_cast<std::size_t>(Row) * InkWords + Word] = true;
}

void TTeachingLayer::TState::Refresh(const TRect& Wanted)
{
    const TRect Area = Wanted.Intersected(Bounds);
    if (Area.IsEmpty() || !Picture)
        return;
    for (int Row = Area.Top / kTileRows; Row <= (Area.Bottom - 1) / kTileRows; ++Row)
        for (int Word = Area.Left / kBitsPerWord; Word <= (Area.Right - 1) / kBitsPerWord; ++Word) {
            const std::size_t Tile = static_cast<std::size_t>(Row) * InkWords + Word;
            if (!Stale[Tile])
                continue;
            Stale[Tile] = false;
            const int Left = Word * kBitsPerWord;
            const int Right = std::min(Left + kBitsPerWord, Bounds.Right);
            for (int Y = Row * kTileRows; Y < std::min((Row + 1) * kTileRows, Bounds.Bottom); ++Y)
                Ink[static_cast<std::size_t>(Y) * InkWords + Word] =
                    DrawnBits(Picture->ScanLine(Y) + Left, Right - Left);
        }
}

void TTeachingLayer::TState::InkBits(int Y, int Left, int Count, std::span<TBits> Out) const
{
    const int Words = static_cast<int>(Out.size());
    const TBits* Row = Ink.data() + static_cast<std::size_t>(Y) * InkWords;
    const int Part = Left % kBitsPerWord;
    for (int I = 0; I < Words; ++I) {
        const int From = Left / kBitsPerWord + I;
        const TBits Low = From < InkWords ? Row[From] : 0;
        const TBits High = From + 1 < InkWords ? Row[From + 1] : 0;
        Out[static_cast<std::size_t>(I)] = Part ? (Low >> Part) | (High << (kBitsPerWord - Part)) : Low;
    }
    if (const int Tail = Count % kBitsPerWord)
        Out.back() |= kAllBits << Tail;
}

bool TTeachingLayer::TState::Inked(const TRect& Area)
{
    Refresh(Area);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        const TBits* Row = Ink.data() + static_cast<std::size_t>(Y) * InkWords;
        for (int X = Area.Left; X < Area.Right;) {
            const int Part = X % kBitsPerWord;
            const int Count = std::min(kBitsPerWord - Part, Area.Right - X);
            const TBits Mask = (Count == kBitsPerWord ? kAllBits : (TBits{1} << Count) - 1) << Part;
            if (Row[X / kBitsPerWord] & Mask)
                return true;
            X += Count;
        }
    }
    return false;
}

TTeachingLayer::TState::TMark TTeachingLayer::TState::Place(const TWanted& Wanted)
{
    TMark Mark{Wanted.Sprite, Wanted.Preferred, Wanted.Preferred, Wanted.Fixed, Wanted.Reach, false};
    if (Wanted.Fixed || Free(Mark.Rect()))
        return Mark;
    // Over the area the search can reach, one bit a top-left place, set
    // where the label would cover something drawn: a row's ink spread left
    // over the label's width, then each row joined with those below it over
    // the label's height, doubling the reach at each pass.
    const int W = Wanted.Sprite->Width;
    const int H = Wanted.Sprite->Height;
    const TRect Area = Grown(Mark.Rect(), Wanted.Reach).Intersected(Bounds);
    const int AW = Area.Width();
    const int AH = Area.Height();
    if (AW < W || AH < H) {
        Mark.Crowded = true;
        return Mark;
    }
    const std::size_t Words = static_cast<std::size_t>(WordsFor(AW));
    Blocked.resize(static_cast<std::size_t>(AH) * Words);
    const auto RowAt = [&](int Y) { return std::span<TBits>(Blocked.data() + Y * Words, Words); };
    Refresh(Area);
    for (int Y = 0; Y < AH; ++Y) {
        const std::span<TBits> Row = RowAt(Y);
        InkBits(Area.Top + Y, Area.Left, AW, Row);
        for (int Spread = 1; Spread < W;) {
            const int By = std::min(Spread, W - Spread);
            OrShifted(Row, By);
            Spread += By;
        }
    }
    for (int Spread = 1; Spread < H;) {
        const int By = std::min(Spread, H - Spread);
        const std::size_t Joined = static_cast<std::size_t>(AH - By) * Words;
        for (std::size_t I = 0; I < Joined; ++I)
            Blocked[I] |= Blocked[I + By * Words];
        std::fill(Blocked.begin() + static_cast<std::ptrdiff_t>(Joined), Blocked.end(), kAllBits);
        Spread += By;
    }
    // The places where the label would meet a mark placed before it.
    for (const TRect& Other : Taken) {
        if (Other.IsEmpty())
            continue;
        const int FromX = std::max(0, Other.Left - W + 1 - Area.Left);
        const int ToX = std::min(AW - 1, Other.Right - 1 - Area.Left);
        if (FromX > ToX)
            continue;
        for (int Y = std::max(0, Other.Top - H + 1 - Area.Top); Y <= std::min(AH - 1, Other.Bottom - 1 - Area.Top);
             ++Y) {
            const std::span<TBits> Row = RowAt(Y);
            for (int X = FromX; X <= ToX;) {
                const int Part = X % kBitsPerWord;
                const int Count = std::min(kBitsPerWord - Part, ToX + 1 - X);
                Row[static_cast<std::size_t>(X / kBitsPerWord)] |=
                    (Count == kBitsPerWord ? kAllBits : (TBits{1} << Count) - 1) << Part;
                X += Count;
            }
        }
    }
    // The nearest open place within the reach, ties going to the upper row,
    // then to the left: in each row, the open places nearest the label's own
    // column on either side.
    const int OwnX = Mark.TopLeft.X - Area.Left;
    const int OwnY = Mark.TopLeft.Y - Area.Top;
    const int Farthest = Wanted.Reach * Wanted.Reach;
    bool Found = false;
    TPoint Best;
    const auto Better = [&](int Dx, int Dy) {
        const int D = Dx * Dx + Dy * Dy;
        if (D > Farthest)
            return false;
        if (!Found)
            return true;
        const int BestD = Best.X * Best.X + Best.Y * Best.Y;
        return D < BestD || (D == BestD && (Dy < Best.Y || (Dy == Best.Y && Dx < Best.X)));
    };
    const auto Consider = [&](int X, int Dy) {
        if (X >= 0 && Better(X - OwnX, Dy)) {
            Best = {X - OwnX, Dy};
            Found = true;
        }
    };
    for (int Y = 0; Y + H <= AH; ++Y) {
        const std::span<const TBits> Row = RowAt(Y);
        Consider(LastOpen(Row, OwnX), Y - OwnY);
        Consider(FirstOpen(Row, OwnX + 1), Y - OwnY);
    }
    if (Found) {
        Mark.TopLeft = {Mark.TopLeft.X + Best.X, Mark.TopLeft.Y + Best.Y};
        return Mark;
    }
    // Nowhere free near: the label's strokes alone stand at its own place
    // when it has them and no other mark is there; else it waits, unseen.
    if (Wanted.Strokes &&
        std::none_of(Taken.begin(), Taken.end(), [&](const TRect& Other) { return Meets(Other, Mark.Rect()); })) {
        Mark.Sprite = Wanted.Strokes;
        return Mark;
    }
    Mark.Crowded = true;
    return Mark;
}

bool TTeachingLayer::TState::StillPlaced(const TMark& Mark, const std::vector<TRect>& Changed, bool Whole)
{
    if (Mark.Fixed)
        return true;
    const TRect Mine = Mark.Rect();
    // The search tries places nearest first, so only a change to the places
    // it tried before this one can move the label: all of them lie within
    // the label's distance from its own place (all of the reach when it
    // found none).
    const int Dx = Mark.TopLeft.X - Mark.Preferred.X;
    const int Dy = Mark.TopLeft.Y - Mark.Preferred.Y;
    const int Before =
        Mark.Crowded ? Mark.Reach : static_cast<int>(std::ceil(std::sqrt(double(Dx * Dx + Dy * Dy))));
    const TRect Reach = Grown(
        TRect::FromSize(Mark.Preferred.X, Mark.Preferred.Y, Mark.Sprite->Width, Mark.Sprite->Height), Before);
    const auto Touches = [&](const std::vector<TRect>& Areas) {
        return std::any_of(Areas.begin(), Areas.end(), [&](const TRect& A) { return Meets(A, Reach); });
    };
    if (!Whole && !Touches(Changed) && !Touches(Moved))
        return true;
    // At its own place the label is the search's first answer as long as
    // that place stays free; elsewhere a nearer place may have come free.
    if (Mark.Crowded || Mark.TopLeft != Mark.Preferred)
        return false;
    if (std::any_of(Taken.begin(), Taken.end(), [&](const TRect& Other) { return Meets(Other, Mine); }))
        return false;
    return !Inked(Mine.Intersected(Bounds));
}

std::vector<TRect> TTeachingLayer::TState::Redraw(const std::vector<TRect>& Areas)
{
    const int Zoom = Layer.FZoom;
    TBitmap& Target = Layer.FLayer;
    std::vector<TRect> Result;
    for (const TRect& Wanted : Areas) {
        const TRect Area = Wanted.Intersected(Bounds);
        if (Area.IsEmpty())
            continue;
        const TRect Zoomed = Scaled(Area, Zoom);
        for (int Y = Zoomed.Top; Y < Zoomed.Bottom; ++Y)
            std::fill(Target.ScanLine(Y) + Zoomed.Left, Target.ScanLine(Y) + Zoomed.Right, kClear);
        for (const TMark& Mark : Marks) {
            if (!Mark.Sprite || Mark.Crowded)
                continue;
            const TRect Part = Mark.Rect().Intersected(Area);
            if (Part.IsEmpty())
                continue;
            for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
                const TPixel* From = Mark.Sprite->Pixels.data() +
                                     static_cast<std::size_t>(Y - Mark.TopLeft.Y) * Mark.Sprite->Width -
                                     Mark.TopLeft.X;
                TPixel* To = Target.ScanLine(Y * Zoom);
                for (int X = Part.Left; X < Part.Right; ++X)
                    if (From[X] != kClear)
                        std::fill(To + X * Zoom, To + (X + 1) * Zoom, From[X]);
                // The other rows of the magnified pixel repeat the first.
                for (int K = 1; K < Zoom; ++K)
                    std::copy(To + Part.Left * Zoom, To + Part.Right * Zoom,
                              Target.ScanLine(Y * Zoom + K) + Part.Left * Zoom);
            }
        }
        Result.push_back(Zoomed);
    }
    return Result;
}

TTeachingLayer::TTeachingLayer(TSize PictureSize, std::array<TProjection, 2> Views, int Zoom, bool Cosine,
                               bool AngleInRadians, TTexts Texts)
    : FPictureSize(PictureSize), FViews(Views), FZoom(std::max(Zoom, 1)), FCosine(Cosine),
      FAngleInRadians(AngleInRadians), FTexts(std::move(Texts)),
      FLayer(PictureSize.Width * FZoom, PictureSize.Height * FZoom)
{
    FLayer.Fill(kClear);
    FState = std::make_unique<TState>(*this);
    FState->InkWords = WordsFor(PictureSize.Width);
    FState->Ink.assign(static_cast<std::size_t>(FState->InkWords) * std::max(PictureSize.Height, 0), 0);
    FState->Stale.assign(static_cast<std::size_t>(FState->InkWords) *
                             ((std::max(PictureSize.Height, 0) + TState::kTileRows - 1) / TState::kTileRows),
                         true);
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
    S.Picture = &Picture;
    if (Whole)
        S.MarkStale(S.Bounds);
    else
        for (const TRect& Area : Changed)
            S.MarkStale(Area);

    const TState::TWantedMarks Wanted = S.Wanted(Moment, Picture);
    S.Moved.clear();
    S.Taken.clear();
    for (std::size_t Slot = 0; Slot < S.Marks.size(); ++Slot)
        if (S.Marks[Slot].Sprite && !Wanted[Slot].Sprite) {
            S.Moved.push_back(S.Marks[Slot].Rect());
            S.Marks[Slot] = {};
        }
    for (std::size_t Slot = 0; Slot < S.Marks.size(); ++Slot) {
        const TState::TWanted& Want = Wanted[Slot];
        if (!Want.Sprite)
            continue;
        TState::TMark& Old = S.Marks[Slot];
        const bool Kept = Old.Sprite == Want.Sprite && Old.Preferred == Want.Preferred &&
                          Old.Fixed == Want.Fixed && Old.Reach == Want.Reach &&
                          S.StillPlaced(Old, Changed, Whole);
        if (!Kept) {
            const TState::TMark New = S.Place(Want);
            if (!Old.Sprite || Old.Sprite != New.Sprite || Old.TopLeft != New.TopLeft ||
                Old.Crowded != New.Crowded) {
                if (Old.Sprite)
                    S.Moved.push_back(Old.Rect());
                S.Moved.push_back(New.Rect());
            }
            Old = New;
        }
        if (!Old.Crowded)
            S.Taken.push_back(Old.Rect());
    }
    if (S.Moved.empty())
        return {};
    return S.Redraw(S.Moved);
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
    S.Moved.clear();
    for (TState::TMark& Mark : S.Marks)
        if (Mark.Sprite) {
            S.Moved.push_back(Mark.Rect());
            Mark = {};
        }
    S.LastStep = 0;
    S.LastFrame = 0;
    return S.Redraw(S.Moved);
}

std::vector<TRect> TTeachingLayer::Marks() const
{
    std::vector<TRect> Rects;
    for (const TState::TMark& Mark : FState->Marks)
        if (Mark.Sprite && !Mark.Crowded)
            Rects.push_back(Scaled(Mark.Rect(), FZoom));
    return Rects;
}

void TTeachingLayer::Compose(TBitmap& Target, const TRect& Area) const
{
    // Only the marks' rectangles hold opaque pixels.
    const TRect Within = Area.Intersected(FLayer.Rect()).Intersected(Target.Rect());
    for (const TState::TMark& Mark : FState->Marks) {
        if (!Mark.Sprite || Mark.Crowded)
            continue;
        const TRect Part = Scaled(Mark.Rect(), FZoom).Intersected(Within);
        for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
            const TPixel* From = FLayer.ScanLine(Y);
            TPixel* To = Target.ScanLine(Y);
            for (int X = Part.Left; X < Part.Right; ++X)
                if (From[X] >> 24)
                    To[X] = From[X];
        }
    }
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
