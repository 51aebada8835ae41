#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Listening to rendered sound in tests: the strength of one frequency over
// a stretch of samples, and the strongest frequency of a range there.
namespace SoundProbe {

// The amplitude of the sine at Hz in Samples[First, First + Count) (one
// channel, at Rate), by the Goertzel recurrence over a Hann window.
inline double Strength(const std::vector<float>& Samples, std::size_t First, std::size_t Count, double Hz,
                       int Rate)
{
    const double Pi = 3.14159265358979323846;
    const double W = 2 * Pi * Hz / Rate;
    const double Coefficient = 2 * std::cos(W);
    double S1 = 0;
    double S2 = 0;
    double Window = 0;
    const std::size_t End = std::min(Samples.size(), First + Count);
    for (std::size_t I = First; I < End; ++I) {
        const double Hann =
            0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(I - First) / static_cast<double>(Count));
        Window += Hann;
        const double S0 = Samples[I] * Hann + Coefficient * S1 - S2;
        S2 = S1;
        S1 = S0;
    }
    const double Power = S1 * S1 + S2 * S2 - Coefficient * S1 * S2;
    return Window > 0 ? 2 * std::sqrt(std::max(Power, 0.0)) / Window : 0;
}

// The strongest frequency from Low to High Hz in that stretch, found to
// within a Hz.
inline double Pitch(const std::vector<float>& Samples, std::size_t First, std::size_t Count, int Rate,
                    double Low = 150, double High = 1000)
{
    double Best = Low;
    double BestStrength = -1;
    for (double Hz = Low; Hz <= High; Hz += 4) {
        const double S = Strength(Samples, First, Count, Hz, Rate);
        if (S > BestStrength) {
            BestStrength = S;
            Best = Hz;
        }
    }
    for (double Hz = Best - 4; Hz <= Best + 4; Hz += 0.5) {
        const double S = Strength(Samples, First, Count, Hz, Rate);
        if (S > BestStrength) {
            BestStrength = S;
            Best = Hz;
        }
    }
    return Best;
}

// One channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& Stereo, int Which)
{
    std::vector<float> One(Stereo.size() / 2);
    for (std::size_t I = 0; I < One.size(); ++I)
        One[I] = Stereo[2 * I + static_cast<std::size_t>(Which)];
    return One;
}

// Left and right added.
inline std::vector<float> Mono(const std::vector<float>& Stereo)
{
    std::vector<float> One(Stereo.size() / 2);
    for (std::size_t I = 0; I < One.size(); ++I)
        One[I] = Stereo[2 * I] + Stereo[2 * I + 1];
    return One;
}

} // namespace SoundProbe
