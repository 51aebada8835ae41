#include "TeachingLayer.h"

#include <numeric>

#include "Views.h"

TTeachingLayer::TTeachingLayer(TSize PictureSize, std::array<TProjection, 2> Views, int Zoom, bool Cosine,
                               bool AngleInRadians, TTexts Texts)
    : FPictureSize(PictureSize), FViews(Views), FZoom(Zoom), FCosine(Cosine), FAngleInRadians(AngleInRadians),
      FTexts(std::move(Texts)), FLayer(PictureSize.Width * Zoom, PictureSize.Height * Zoom)
{
    FLayer.Fill(0);
}

TTeachingLayer::~TTeachingLayer() = default;

std::vector<TRect> TTeachingLayer::Show(const TLessonMoment&, const TBitmap&) { return {}; }

std::vector<TRect> TTeachingLayer::Clear() { return {}; }

void TTeachingLayer::Compose(TBitmap& Target, const TRect& Area) const
{
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        for (int X = Area.Left; X < Area.Right; ++X)
            if (const TPixel P = FLayer.Pixel(X, Y); P >> 24)
                Target.SetPixel(X, Y, P);
}

std::string TTeachingLayer::Heading(int Step) const
{
    const auto I = static_cast<std::size_t>(Step - 1);
    return FTexts.Captions.at(I) + "　" + FTexts.Hints.at(I);
}

std::string AngleText(int Index, bool InRadians)
{
    if (!InRadians)
        return std::to_string(Index * 360 / kPointCount) + "°";
    // Index * 2π / kPointCount, as a fraction of π in lowest terms.
    const int Divisor = std::gcd(2 * Index, kPointCount);
    const int Numerator = 2 * Index / Divisor;
    const int Denominator = kPointCount / Divisor;
    if (Numerator == 0)
        return "0";
    std::string Text = Numerator == 1 ? std::string() : std::to_string(Numerator);
    Text += "π";
    if (Denominator != 1)
        Text += "/" + std::to_string(Denominator);
    return Text;
}
