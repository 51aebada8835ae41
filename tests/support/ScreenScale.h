#pragma once

// What the window must show of a picture magnified by a scale: at a whole
// factor each screen pixel is the picture pixel under it (sharp squares); at
// any other, the average of the picture pixels it covers by area, so that
// every picture pixel takes the same share of the screen.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QImage>
#include <QRect>

// The screen pixel (X, Y) of Picture magnified by Scale, by area.
inline QRgb AreaAverage(const QImage& Picture, int X, int Y, double Scale)
{
    const auto Covered = [&](int Screen, int Size, int Pixel) {
        const double From = std::min(Screen / Scale, static_cast<double>(Size));
        const double To = std::min((Screen + 1) / Scale, static_cast<double>(Size));
        if (To <= From)
            return Pixel == Size - 1 ? 1.0 : 0.0;
        return std::max(0.0, std::min(To, Pixel + 1.0) - std::max(From, static_cast<double>(Pixel))) / (To - From);
    };
    double Red = 0, Green = 0, Blue = 0;
    const int Left = std::min(static_cast<int>(X / Scale), Picture.width() - 1);
    const int Top = std::min(static_cast<int>(Y / Scale), Picture.height() - 1);
    for (int PY = Top; PY <= std::min(Top + 1, Picture.height() - 1); ++PY)
        for (int PX = Left; PX <= std::min(Left + 1, Picture.width() - 1); ++PX) {
            const double Share = Covered(X, Picture.width(), PX) * Covered(Y, Picture.height(), PY);
            const QRgb P = Picture.pixel(PX, PY);
            Red += qRed(P) * Share;
            Green += qGreen(P) * Share;
            Blue += qBlue(P) * Share;
        }
    return qRgb(static_cast<int>(std::lround(Red)), static_cast<int>(std::lround(Green)),
                static_cast<int>(std::lround(Blue)));
}

// Screen pixels of Place in Shot that do not show Expected scaled by Scale
// (a channel may differ by the rounding of the shares where it is not whole).
inline int NotShownScaled(const QImage& Shot, const QRect& Place, const QImage& Expected, double Scale)
{
    constexpr int kRounding = 2;
    const bool Whole = Scale == std::floor(Scale);
    int Differing = 0;
    for (int Y = 0; Y < Place.height(); ++Y)
        for (int X = 0; X < Place.width(); ++X) {
            const QRgb Shown = Shot.pixel(Place.left() + X, Place.top() + Y);
            if (Whole) {
                Differing += Shown != Expected.pixel(std::min(static_cast<int>(X / Scale), Expected.width() - 1),
                                                     std::min(static_cast<int>(Y / Scale), Expected.height() - 1));
                continue;
            }
            const QRgb Average = AreaAverage(Expected, X, Y, Scale);
            Differing += std::abs(qRed(Shown) - qRed(Average)) > kRounding ||
                         std::abs(qGreen(Shown) - qGreen(Average)) > kRounding ||
                         std::abs(qBlue(Shown) - qBlue(Average)) > kRounding;
        }
    return Differing;
}
