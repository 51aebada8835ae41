/*
 * Makes the labels, ticks and equation that lie over the magnified lesson pictures, and finds a
 * place for each. MarksOf() turns a lesson moment into a list of marks, each a sprite and its top
 * left corner. The Add methods append to that list, and PlaceBeside() avoids what is already in
 * it, so earlier marks get the better places. Text() and Line() render each sprite once into
 * FSprites; marks only point there, so the sprites must outlive them. Positions come from the
 * geometry in unmagnified pixels and are scaled by FZoom.
 */
#include "TeachingLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include <QFontMetrics>
#include <QPainter>

#include "QtFonts.h"
#include "Views.h"

namespace {

// Sizes in pixels of the unmagnified picture; everything grows with the zoom.
constexpr int kHeadingPixels = 16;
constexpr int kLabelPixels = 16;
constexpr int kMarginPixels = 6;
// The white halo about each glyph, and the space between a label and what
// it names.
constexpr int kHaloPixels = 2;
constexpr int kGapPixels = 1;
constexpr int kReadoutGapPixels = 8;
// A label that would cover another turns by a twelfth of a half turn at a time.
constexpr int kPlacingTurns = 12;
// A tick stands this far to either side of its point.
constexpr int kTickReachPixels = 4;
// Heights beyond this put a tick's label on the other side of the base line,
// away from the curve's segment there.
constexpr double kTallSegment = 0.5;
// Space vectors are carried this far before their screen direction is taken,
// so that rounding to pixels hardly turns them.
constexpr double kDirectionLength = 10.0;

constexpr QRgb kTextColour = 0xFF202020u;
constexpr QRgb kTickColour = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// The lesson's Mincho, in its proportional cut where there is one, so that
// "3π/2" and "y = sin θ" read as a formula rather than as typewriter text.
QFont FormulaFont()
{
    QFont Font = MinchoFont();
    // Qt tries the families in order, so the proportional ones go first and those of MinchoFont()
    // stay as the fallback.
    QStringList Families{QStringLiteral("IPAPMincho"), QStringLiteral("IPA P明朝")};
    Families += Font.families();
    Font.setFamilies(Families);
    return Font;
}

// A zero vector has no direction; it becomes (0, 1), straight down on the screen, so that nothing
// is divided by zero and callers still get a unit vector.
QPointF Normalised(QPointF V)
{
    const double Length = std::hypot(V.x(), V.y());
    return Length > 0 ? V / Length : QPointF(0, 1);
}

// Level 0 gives Ground and Level == Levels gives Ink; adding Levels / 2 rounds to the nearest
// value. One level of four from 255 towards 32 is (765 + 32 + 2) / 4 = 199. The result is opaque.
QRgb Mix(QRgb Ground, QRgb Ink, int Level, int Levels)
{
    const auto Channel = [&](int G, int I) {
        return (G * (Levels - Level) + I * Level + Levels / 2) / Levels;
    };
    return qRgb(Channel(qRed(Ground), qRed(Ink)), Channel(qGreen(Ground), qGreen(Ink)),
                Channel(qBlue(Ground), qBlue(Ink)));
}

// Every pixel within Radius of a pixel with some coverage in Alpha.
std::vector<bool> Dilated(const QImage& Alpha, int Radius)
{
    const int W = Alpha.width();
    const int H = Alpha.height();
    // Covered pixels in each row before column x, for counts over a span.
    std::vector<int> Before(static_cast<std::size_t>(H) * (W + 1), 0);
    // Each row has W + 1 counts, so the covered pixels in columns A to B - 1 number Counts[B] -
    // Counts[A], and a span of any width costs one subtraction.
    for (int Y = 0; Y < H; ++Y) {
        const auto* Row = reinterpret_cast<const QRgb*>(Alpha.constScanLine(Y));
        int* Counts = &Before[static_cast<std::size_t>(Y) * (W + 1)];
        for (int X = 0; X < W; ++X)
            Counts[X + 1] = Counts[X] + (qAlpha(Row[X]) > 0 ? 1 : 0);
    }
    // The disc is kept as a half width for each row offset: for radius 2 these are 0, 1, 2, 1, 0,
    // which leaves out the corners of the square.
    std::vector<int> HalfWidth(2 * Radius + 1);
    for (int Dy = -Radius; Dy <= Radius; ++Dy)
        HalfWidth[Dy + Radius] = static_cast<int>(std::sqrt(double(Radius * Radius - Dy * Dy)));
    std::vector<bool> Result(static_cast<std::size_t>(W) * H, false);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            for (int Dy = -Radius; Dy <= Radius; ++Dy) {
                const int Row = Y + Dy;
                if (Row < 0 || Row >= H)
                    continue;
                const int Reach = HalfWidth[Dy + Radius];
                const int* Counts = &Before[static_cast<std::size_t>(Row) * (W + 1)];
                // The span from X - Reach to X + Reach is cut at the row's ends, so the indices
                // stay within 0 to W.
                if (Counts[std::min(W, X + Reach + 1)] - Counts[std::max(0, X - Reach)] > 0) {
                    Result[static_cast<std::size_t>(Y) * W + X] = true;
                    break;
                }
            }
    return Result;
}

// Fills the holes of Mask (W x H): what the outside cannot reach, as inside
// the ring of an O, so that no line of the picture shows through a letter.
void FillHoles(std::vector<bool>& Mask, int W, int H)
{
    // A flood fill with its own stack instead of recursion, so large labels cannot exhaust the
    // call stack. A pixel is marked before it is pushed, so it is pushed at most once.
    std::vector<bool> Outside(Mask.size(), false);
    std::vector<int> Pending;
    const auto Reach = [&](int X, int Y) {
        const std::size_t I = static_cast<std::size_t>(Y) * W + X;
        if (!Mask[I] && !Outside[I]) {
            Outside[I] = true;
            Pending.push_back(static_cast<int>(I));
        }
    };
    // The fill starts from the unmasked pixels of all four borders, so a notch that opens to the
    // edge counts as outside and stays clear.
    for (int X = 0; X < W; ++X) {
        Reach(X, 0);
        Reach(X, H - 1);
    }
    for (int Y = 0; Y < H; ++Y) {
        Reach(0, Y);
        Reach(W - 1, Y);
    }
    // Only the four direct neighbours are followed; through diagonal steps the outside would leak
    // into a ring whose pixels touch just at their corners.
    while (!Pending.empty()) {
        const int I = Pending.back();
        Pending.pop_back();
        const int X = I % W;
        const int Y = I / W;
        if (X > 0)
            Reach(X - 1, Y);
        if (X + 1 < W)
            Reach(X + 1, Y);
        if (Y > 0)
            Reach(X, Y - 1);
        if (Y + 1 < H)
            Reach(X, Y + 1);
    }
    for (std::size_t I = 0; I < Mask.size(); ++I)
        Mask[I] = Mask[I] || !Outside[I];
}

} // namespace

// Cuts the picture into runs of pixels that are not fully transparent, so that drawing and
// coverage can skip the gaps. X1 is exclusive: a row whose columns 2, 3 and 4 are covered gives
// the run 2 to 5. Rows are read as QRgb, so the picture must have 32-bit ARGB pixels.
TSprite::TSprite(QImage Picture) : FPicture(std::move(Picture))
{
    for (int Y = 0; Y < FPicture.height(); ++Y) {
        const auto* Row = reinterpret_cast<const QRgb*>(FPicture.constScanLine(Y));
        int X = 0;
        while (X < FPicture.width()) {
            if (qAlpha(Row[X]) == 0) {
                ++X;
                continue;
            }
            const int Start = X;
            while (X < FPicture.width() && qAlpha(Row[X]) != 0)
                ++X;
            FRuns.push_back({Y, Start, X});
        }
    }
}

// Copies the runs without blending, which is enough because Text() has already mixed glyph and
// halo into opaque colours. Target must have 32-bit pixels too, and whatever falls outside it is
// cut off.
void TSprite::DrawInto(QImage& Target, QPoint TopLeft) const
{
    for (const TRun& Run : FRuns) {
        const int Y = TopLeft.y() + Run.Y;
        if (Y < 0 || Y >= Target.height())
            continue;
        const int X0 = std::max(TopLeft.x() + Run.X0, 0);
        const int X1 = std::min(TopLeft.x() + Run.X1, Target.width());
        if (X0 >= X1)
            continue;
        // The source column moves along with the cut: with TopLeft.x() at -3, a run from 1 to 8
        // fills target columns 0 to 4, read from sprite column 3 on.
        const auto* From = reinterpret_cast<const QRgb*>(FPicture.constScanLine(Run.Y)) + (X0 - TopLeft.x());
        std::memcpy(reinterpret_cast<QRgb*>(Target.scanLine(Y)) + X0, From,
                    static_cast<std::size_t>(X1 - X0) * sizeof(QRgb));
    }
}

// Adds a rectangle one pixel high for each run, so transparent gaps and corners are not counted.
// Unlike DrawInto() it cuts nothing off, so the region may reach beyond the picture.
QRegion TSprite::Covered(QPoint TopLeft) const
{
    QRegion Region;
    for (const TRun& Run : FRuns)
        Region += QRect(TopLeft.x() + Run.X0, TopLeft.y() + Run.Y, Run.X1 - Run.X0, 1);
    return Region;
}

TTeachingLayer::TTeachingLayer(QSize PictureSize, QPoint PixelOrigin, int Zoom, bool Cosine,
                               bool AngleInRadians, TTexts Texts)
    : FPictureSize(PictureSize), FGeometry(PixelOrigin), FZoom(Zoom), FCosine(Cosine),
      FAngleInRadians(AngleInRadians), FTexts(std::move(Texts))
{
}

TTeachingLayer::~TTeachingLayer() = default;

QString TTeachingLayer::AngleText(int Index, bool InRadians)
{
    if (!InRadians)
        return QString::number(Index * 360 / kPointCount) + QStringLiteral("°");
    // Index * 2π / kPointCount, as a fraction of π in lowest terms.
    const int Divisor = std::gcd(2 * Index, kPointCount);
    // For index 0 the divisor is gcd(0, kPointCount) = kPointCount, which leaves numerator 0 and
    // no division by zero. If there were 24 points, index 9 would give gcd(18, 24) = 6, so 3 over
    // 4, written 3π/4.
    const int Numerator = 2 * Index / Divisor;
    const int Denominator = kPointCount / Divisor;
    if (Numerator == 0)
        return QStringLiteral("0");
    QString Text = Numerator == 1 ? QString() : QString::number(Numerator);
    Text += QStringLiteral("π");
    if (Denominator != 1)
        Text += QStringLiteral("/") + QString::number(Denominator);
    return Text;
}

QString TTeachingLayer::Heading(int Step) const
{
    // Steps are numbered from 1 but the texts are indexed from 0, so each step shown needs an
    // entry in both Captions and Hints.
    const auto I = static_cast<std::size_t>(Step - 1);
    return FTexts.Captions.at(I) + QStringLiteral("　") + FTexts.Hints.at(I);
}

// Point is in magnified pixels. Callers ask this about an anchor before placing its label, because
// PlaceBeside() would otherwise pull the label of an unseen point back to the picture's edge,
// where it names nothing.
bool TTeachingLayer::Shows(QPointF Point) const
{
    return QRectF(QPointF(0, 0), QSizeF(FPictureSize * FZoom)).contains(Point);
}

QPointF TTeachingLayer::TickCentre(double Theta) const
{
    return Centre(FGeometry.Pixel(TLessonGeometry::kUpperView, TLessonGeometry::UnrolledFoot(Theta)));
}

// The middle of the magnified block that pixel P becomes: at zoom 4, pixel 10 covers 40 to 43 and
// its centre is at 42.
QPointF TTeachingLayer::Centre(QPoint P) const { return (QPointF(P) + QPointF(0.5, 0.5)) * FZoom; }

// Projects the space origin and a point along V and takes the difference, so the result is a unit
// vector on the screen, with y growing downwards. A vector seen end on projects to no length and
// gets the fallback of Normalised().
QPointF TTeachingLayer::Direction(int View, const TVector3& V) const
{
    const QPoint From = FGeometry.Pixel(View, {});
    const QPoint To =
        FGeometry.Pixel(View, {V.X * kDirectionLength, V.Y * kDirectionLength, V.Z * kDirectionLength});
    return Normalised(QPointF(To - From));
}

// Rounds with floor(x + 0.5) so that positions left of or above the picture follow the same rule
// as the rest: -2.7 becomes -3, where adding 0.5 and casting would give -2. The result is not kept
// inside the picture; PlaceBeside() does that for its own marks.
TMark TTeachingLayer::PlaceCentred(const TSprite& Sprite, QPointF Centre) const
{
    const QPointF TopLeft = Centre - QPointF(Sprite.Size().width(), Sprite.Size().height()) / 2.0;
    return {&Sprite, QPoint(static_cast<int>(std::floor(TopLeft.x() + 0.5)),
                            static_cast<int>(std::floor(TopLeft.y() + 0.5)))};
}

// Puts the label's edge Gap away from Anchor towards Towards, and turns it step by step to either
// side until it meets none of Others. Each try is moved into the picture before it is tested, so
// the test sees where the label would really stand. When no direction is free, the label takes the
// wanted one and overlaps.
TMark TTeachingLayer::PlaceBeside(const TSprite& Sprite, QPointF Anchor, QPointF Towards, double Gap,
                                  const std::vector<TMark>& Others) const
{
    const double HalfW = Sprite.Size().width() / 2.0;
    const double HalfH = Sprite.Size().height() / 2.0;
    const QSize Zoomed = FPictureSize * FZoom;
    const auto Place = [&](QPointF D) {
        // From the rectangle's centre to its edge along D.
        double ToEdge = std::numeric_limits<double>::max();
        // The edge reached first counts, hence the smaller of the two distances; a component near
        // zero never reaches its edge and would divide by zero. A 40 x 20 label along (0.6, 0.8)
        // has 33.3 and 12.5, so 12.5 is taken.
        if (std::abs(D.x()) > 1e-9)
            ToEdge = std::min(ToEdge, HalfW / std::abs(D.x()));
        if (std::abs(D.y()) > 1e-9)
            ToEdge = std::min(ToEdge, HalfH / std::abs(D.y()));
        TMark Mark = PlaceCentred(Sprite, Anchor + D * (Gap + ToEdge));
        // For a label larger than the picture the upper bound would be negative, but std::clamp
        // needs it no lower than the lower one; with 0 the label starts at the edge.
        Mark.TopLeft.setX(
            std::clamp(Mark.TopLeft.x(), 0, std::max(0, Zoomed.width() - Sprite.Size().width())));
        Mark.TopLeft.setY(
            std::clamp(Mark.TopLeft.y(), 0, std::max(0, Zoomed.height() - Sprite.Size().height())));
        return Mark;
    };
    const auto Free = [&](const TMark& Mark) {
        return std::none_of(Others.begin(), Others.end(),
                            [&](const TMark& Other) { return Other.Rect().intersects(Mark.Rect()); });
    };
    const QPointF D = Normalised(Towards);
    const double Angle = std::atan2(D.y(), D.x());
    // With D pointing right, the angles tried are 0, 15, -15, 30, -30 and so on up to 180 degrees,
    // so the free place closest to the wanted direction wins.
    for (int Turn = 0; Turn <= kPlacingTurns; ++Turn)
        for (const int Side : {1, -1}) {
            const double A = Angle + Side * Turn * std::numbers::pi / kPlacingTurns;
            const TMark Mark = Place(QPointF(std::cos(A), std::sin(A)));
            if (Free(Mark))
                return Mark;
        }
    return Place(D);
}

// Draws the text once for its coverage, widens that by the halo, fills the holes and colours what
// lies inside; later calls return the cached sprite. FSprites holds sprites by pointer, so a
// returned reference stays valid when further entries are added.
const TSprite& TTeachingLayer::Text(const QString& Text, int Pixels, bool Formula)
{
    // Size and font kind are part of the key, since the same text may be wanted in several looks.
    // The text is appended after the arg() calls, so a percent sign in it is not taken for a
    // placeholder.
    const QString Key = QStringLiteral("T%1%2:").arg(Pixels).arg(Formula ? 'f' : 't') + Text;
    if (const auto Found = FSprites.find(Key); Found != FSprites.end())
        return *Found->second;

    QFont Font = Formula ? FormulaFont() : MinchoFont();
    Font.setPixelSize(Pixels * FZoom);
    Font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics Metrics(Font);
    const int Halo = kHaloPixels * FZoom;
    // The advance and line height are joined with the bounds of the ink, because glyphs can reach
    // past their advance. The image adds the halo on all four sides, and the text's origin is
    // shifted to match, so neither ink nor halo is cut off.
    const QRect Box = QRect(0, -Metrics.ascent(), Metrics.horizontalAdvance(Text), Metrics.height())
                          .united(Metrics.boundingRect(Text));
    QImage Coverage(Box.width() + 2 * Halo, Box.height() + 2 * Halo, QImage::Format_ARGB32_Premultiplied);
    Coverage.fill(Qt::transparent);
    {
        // The painter lives in its own block, so painting has ended before the pixels are read.
        QPainter Painter(&Coverage);
        Painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        Painter.setFont(Font);
        Painter.setPen(Qt::black);
        Painter.drawText(QPoint(Halo - Box.left(), Halo - Box.top()), Text);
    }
    std::vector<bool> InHalo = Dilated(Coverage, Halo);
    FillHoles(InHalo, Coverage.width(), Coverage.height());
    QImage Shape(Coverage.size(), QImage::Format_ARGB32);
    for (int Y = 0; Y < Shape.height(); ++Y) {
        const auto* From = reinterpret_cast<const QRgb*>(Coverage.constScanLine(Y));
        auto* To = reinterpret_cast<QRgb*>(Shape.scanLine(Y));
        for (int X = 0; X < Shape.width(); ++X) {
            if (!InHalo[static_cast<std::size_t>(Y) * Shape.width() + X]) {
                To[X] = 0;
                continue;
            }
            // Rounds coverage to one of kTextLevels + 1 levels, which limits the colours a label
            // brings in. With four levels, alpha 128 would give (512 + 127) / 255 = 2. Level 0
            // inside the halo is plain white, and all pixels here end up opaque.
            const int Level = (qAlpha(From[X]) * kTextLevels + 127) / 255;
            To[X] = Mix(kWhite, kTextColour, Level, kTextLevels);
        }
    }
    return *FSprites.emplace(Key, std::make_unique<TSprite>(std::move(Shape))).first->second;
}

// A solid rectangle, cached by size and colour. Colour needs a nonzero alpha, or the sprite has no
// runs and draws nothing.
const TSprite& TTeachingLayer::Line(QSize Size, QRgb Colour)
{
    const QString Key = QStringLiteral("L%1x%2:%3").arg(Size.width()).arg(Size.height()).arg(Colour);
    if (const auto Found = FSprites.find(Key); Found != FSprites.end())
        return *Found->second;
    QImage Shape(Size, QImage::Format_ARGB32);
    Shape.fill(Colour);
    return *FSprites.emplace(Key, std::make_unique<TSprite>(std::move(Shape))).first->second;
}

void TTeachingLayer::AddOrigin(std::vector<TMark>& Marks)
{
    for (const int View : {TLessonGeometry::kLowerView, TLessonGeometry::kUpperView}) {
        // O goes into the widest opening between the three half-axes.
        std::vector<double> Angles;
        for (const TVector3& Axis : {TVector3{1, 0, 0}, TVector3{0, 1, 0}, TVector3{0, 0, 1}}) {
            const QPointF D = Direction(View, Axis);
            Angles.push_back(std::atan2(D.y(), D.x()));
        }
        std::sort(Angles.begin(), Angles.end());
        double Widest = 0;
        double Middle = 0;
        // The last opening wraps from the largest angle round to the smallest plus a full turn.
        // Axes at 0, 90 and 150 degrees leave 90, 60 and 210, so the middle is 255; a value beyond
        // 180 does no harm, as only its sine and cosine are used.
        for (std::size_t I = 0; I < Angles.size(); ++I) {
            const double From = Angles[I];
            const double To = I + 1 < Angles.size() ? Angles[I + 1] : Angles[0] + 2 * std::numbers::pi;
            if (To - From > Widest) {
                Widest = To - From;
                Middle = (From + To) / 2;
            }
        }
        const QPointF Anchor = Centre(FGeometry.Pixel(View, {}));
        if (!Shows(Anchor))
            continue;
        Marks.push_back(PlaceBeside(Text(QStringLiteral("Ｏ"), kLabelPixels, false), Anchor,
                                    QPointF(std::cos(Middle), std::sin(Middle)), kGapPixels * FZoom, Marks));
    }
}

// P is labelled outwards from the circle's centre, and before H, so it is H that turns aside where
// the two labels would overlap.
void TTeachingLayer::AddPointAndFoot(std::vector<TMark>& Marks, int Point)
{
    const double Theta = LessonAngle(Point);
    const TVector3 P = TLessonGeometry::CirclePoint(Theta);
    // H is the foot of the perpendicular from P: on the x axis for the sine,
    // on the y axis for the cosine.
    const TVector3 H = FCosine ? TVector3{0, P.Y, 0} : TVector3{P.X, 0, 0};
    const TVector3 AwayFromAxis = FCosine ? TVector3{-1, 0, 0} : TVector3{0, -1, 0};
    for (const int View : {TLessonGeometry::kLowerView, TLessonGeometry::kUpperView}) {
        const QPoint PPixel = FGeometry.Pixel(View, P);
        const QPoint HPixel = FGeometry.Pixel(View, H);
        if (Shows(Centre(PPixel)))
            Marks.push_back(PlaceBeside(Text(QStringLiteral("Ｐ"), kLabelPixels, false), Centre(PPixel),
                                        Direction(View, P), kGapPixels * FZoom, Marks));
        // H goes on the far side from P; where the two meet, off the axis.
        const QPoint Apart = HPixel - PPixel;
        // Less than two pixels apart, the rounded positions give no dependable direction, or none
        // at all, so the fixed one off the axis is used.
        const QPointF Away = Apart.manhattanLength() >= 2 ? QPointF(Apart) : Direction(View, AwayFromAxis);
        if (Shows(Centre(HPixel)))
            Marks.push_back(PlaceBeside(Text(QStringLiteral("Ｈ"), kLabelPixels, false), Centre(HPixel), Away,
                                        kGapPixels * FZoom, Marks));
    }
}

void TTeachingLayer::AddCurveTicks(std::vector<TMark>& Marks)
{
    constexpr int View = TLessonGeometry::kUpperView;
    const int Reach = kTickReachPixels * FZoom;
    // The upright tick covers the foot's own magnified pixel and Reach on either side: at zoom 2
    // that is 2 wide and 8 + 2 + 8 = 18 high.
    const TSprite& Upright = Line(QSize(FZoom, 2 * Reach + FZoom), kTickColour);
    const TSprite& Level = Line(QSize(2 * Reach, FZoom), kTickColour);
    const QString Names[] = {QStringLiteral("0"), QStringLiteral("π/2"), QStringLiteral("π"),
                             QStringLiteral("3π/2"), QStringLiteral("2π")};
    for (int Quarter = 0; Quarter <= 4; ++Quarter) {
        const double Theta = Quarter == 4 ? kTwoPi : Quarter * kTwoPi / 4;
        const QPointF Foot = TickCentre(Theta);
        if (!Shows(Foot))
            continue;
        Marks.push_back(PlaceCentred(Upright, Foot));
        // The label stands on the side of the base line the segment there
        // leaves free.
        const double Height = TLessonGeometry::Height(Theta, FCosine);
        // A height of −1 puts the label above the base line; 0 and 1 put it below.
        const QPointF Side = Height < -kTallSegment ? QPointF(0, -1) : QPointF(0, 1);
        // The gap counts from the foot's centre, from which the tick reaches Reach + FZoom / 2, so
        // the label clears its own tick.
        Marks.push_back(PlaceBeside(Text(Names[Quarter], kLabelPixels), Foot, Side, Reach + FZoom, Marks));
    }
    // +1 and −1 beside the start of the curve, the ticks to its left.
    const TVector3 Start = TLessonGeometry::UnrolledFoot(0);
    for (const double Z : {1.0, -1.0}) {
        const QPoint At = FGeometry.Pixel(View, {Start.X, Start.Y, Z});
        if (!Shows(Centre(At)))
            continue;
        // The tick ends where the block of At begins: at zoom 2 with At.x() at 30, it runs from 44
        // to 60. Its label is then anchored at the tick's left end.
        const TMark Tick{&Level, QPoint(At.x() * FZoom - 2 * Reach, At.y() * FZoom)};
        Marks.push_back(Tick);
        Marks.push_back(PlaceBeside(Text(Z > 0 ? QStringLiteral("1") : QStringLiteral("−1"), kLabelPixels),
                                    QPointF(Tick.TopLeft.x(), Centre(At).y()), QPointF(-1, 0),
                                    kGapPixels * FZoom, Marks));
    }
    // The curve's equation above its top at π/2, or where the cosine's
    // would be.
    const TVector3 Quarter = TLessonGeometry::UnrolledFoot(kTwoPi / 4);
    const QPointF Top = Centre(FGeometry.Pixel(View, {Quarter.X, Quarter.Y, 1}));
    if (Shows(Top))
        Marks.push_back(PlaceBeside(
            Text(FCosine ? QStringLiteral("y = cos θ") : QStringLiteral("y = sin θ"), kLabelPixels), Top,
            QPointF(0, -1), 2 * kGapPixels * FZoom, Marks));
}

// Keeps the list for the last moment, so asking again for the same one places nothing anew. The
// order matters: the heading has a fixed place and goes in first, and each later label turns away
// from those before it.
std::vector<TMark> TTeachingLayer::MarksOf(const TLessonMoment& Moment)
{
    if (Moment == FLastMoment)
        return FLastMarks;
    std::vector<TMark> Marks;
    const int Margin = kMarginPixels * FZoom;
    const TSprite& Heading = Text(this->Heading(Moment.Step), kHeadingPixels, false);
    Marks.push_back({&Heading, QPoint(Margin, Margin)});
    AddOrigin(Marks);
    if (Moment.Step == 2 || Moment.Step == 3) {
        AddPointAndFoot(Marks, Moment.Point);
        // The angle reads under the circle seen face on, where the eye
        // follows P, and where it adds nothing to what each frame changes.
        const TSprite& Readout =
            Text(QStringLiteral("θ = ") + AngleText(Moment.Point, FAngleInRadians), kLabelPixels);
        const QPoint Bottom = FGeometry.Pixel(TLessonGeometry::kLowerView, {0, -1, 0});
        Marks.push_back(
            PlaceBeside(Readout, Centre(Bottom), QPointF(0, 1), kReadoutGapPixels * FZoom, Marks));
    }
    // The ticks and the equation wait until step 4 has finished.
    if (Moment.Step == 4 && Moment.Finished)
        AddCurveTicks(Marks);
    FLastMoment = Moment;
    FLastMarks = Marks;
    return Marks;
}

// Marks are drawn in list order, so where two overlap the later one covers the earlier.
void TTeachingLayer::Draw(QImage& Picture, const std::vector<TMark>& Marks)
{
    for (const TMark& Mark : Marks)
        Mark.Sprite->DrawInto(Picture, Mark.TopLeft);
}
