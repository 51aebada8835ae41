// The picture scaled onto screen pixels: nearest neighbour at whole factors,
// area averaging at every other factor.

#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A screen pixel's share of each picture pixel along one axis is kept in
// 1/256ths: a picture channel (0..255) times a share fits 16 bits, and the
// product of the two axes' shares fits 32 bits with room for the sum.
constexpr int kShareBits = 8;
constexpr int kWholeShare = 1 << kShareBits;
// How close to a whole number a factor counts as whole: far finer than any
// window size or display scale can make it.
constexpr double kWholeTolerance = 1e-9;

// The picture pixels one screen pixel covers along one axis, and the share
// of the screen pixel each takes, the shares summing to kWholeShare.
struct TTaps {
    int First = 0;
    std::vector<std::uint16_t> Shares;
};

TTaps TapsOf(int Screen, double Factor, int Size)
{
    const double From = std::min(Screen / Factor, static_cast<double>(Size));
    const double To = std::min((Screen + 1) / Factor, static_cast<double>(Size));
    TTaps Taps;
    Taps.First = std::min(static_cast<int>(From), Size - 1);
    const double Span = To - From;
    if (Span <= 0) {
        // Past the picture's end: its last pixel.
        Taps.Shares.push_back(kWholeShare);
        return Taps;
    }
    int Sum = 0;
    std::size_t Largest = 0;
    for (int P = Taps.First; P < To; ++P) {
        const double Covered = std::min(To, P + 1.0) - std::max(From, static_cast<double>(P));
        const int Share = static_cast<int>(std::lround(Covered / Span * kWholeShare));
        Taps.Shares.push_back(static_cast<std::uint16_t>(Share));
        if (Share > Taps.Shares[Largest])
            Largest = Taps.Shares.size() - 1;
        Sum += Share;
    }
    // Rounding may leave the sum a little off: the largest share takes it up.
    Taps.Shares[Largest] = static_cast<std::uint16_t>(Taps.Shares[Largest] + kWholeShare - Sum);
    return Taps;
}

void Magnify(TPixelsView Picture, int Whole, const TRect& Area, TPixel* Out, std::ptrdiff_t OutStride)
{
    std::vector<int> SourceX(static_cast<std::size_t>(Area.Width()));
    for (int X = Area.Left; X < Area.Right; ++X)
        SourceX[static_cast<std::size_t>(X - Area.Left)] = std::clamp(X / Whole, 0, Picture.Width() - 1);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        const TPixel* From = Picture.ScanLine(std::clamp(Y / Whole, 0, Picture.Height() - 1));
        TPixel* To = Out + static_cast<std::ptrdiff_t>(Y - Area.Top) * OutStride;
        for (std::size_t X = 0; X < SourceX.size(); ++X)
            To[X] = From[SourceX[X]] | 0xFF000000u;
    }
}

// The taps of every screen column (or row) from the first up to the highest
// asked for, at one factor and picture size, laid out flat. Kept from call to
// call: a window keeps its factor while a frame changes a few small areas
// many times a second.
class TTapTable {
public:
    // The table of Factor and Size, reaching at least screen pixel Last.
    void Reach(int Last, double Factor, int Size)
    {
        if (Factor != FFactor || Size != FSize) {
            FFactor = Factor;
            FSize = Size;
            FFirst.clear();
            FShares.clear();
            FBegin.assign(1, 0);
        }
        for (int Screen = static_cast<int>(FFirst.size()); Screen <= Last; ++Screen) {
            const TTaps Taps = TapsOf(Screen, Factor, Size);
            FFirst.push_back(Taps.First);
            FShares.insert(FShares.end(), Taps.Shares.begin(), Taps.Shares.end());
            FBegin.push_back(static_cast<std::uint32_t>(FShares.size()));
        }
    }
    int First(int Screen) const { return FFirst[static_cast<std::size_t>(Screen)]; }
    const std::uint16_t* Shares(int Screen) const
    {
        return FShares.data() + FBegin[static_cast<std::size_t>(Screen)];
    }
    int Count(int Screen) const
    {
        return static_cast<int>(FBegin[static_cast<std::size_t>(Screen) + 1] -
                                FBegin[static_cast<std::size_t>(Screen)]);
    }

private:
    double FFactor = 0;
    int FSize = 0;
    std::vector<int> FFirst;
    std::vector<std::uint32_t> FBegin{0};
    std::vector<std::uint16_t> FShares;
};

// Separable: each picture row the area needs is first averaged across into
// the screen's columns (16 bits a channel), then those rows are averaged
// down into each screen row.
void Average(TPixelsView Picture, double Factor, const TRect& Area, TPixel* Out, std::ptrdiff_t OutStride)
{
    const int Width = Area.Width();
    thread_local TTapTable Columns;
    thread_local TTapTable Rows;
    Columns.Reach(Area.Right - 1, Factor, Picture.Width());
    Rows.Reach(Area.Bottom - 1, Factor, Picture.Height());
    const int FirstRow = Rows.First(Area.Top);
    const int LastRow = Rows.First(Area.Bottom - 1) + Rows.Count(Area.Bottom - 1) - 1;

    thread_local std::vector<std::uint16_t> Across;
    Across.resize(static_cast<std::size_t>(LastRow - FirstRow + 1) * static_cast<std::size_t>(Width) * 3);
    for (int Row = FirstRow; Row <= LastRow; ++Row) {
        const TPixel* From = Picture.ScanLine(Row);
        std::uint16_t* To = Across.data() + static_cast<std::size_t>(Row - FirstRow) * Width * 3;
        for (int X = Area.Left; X < Area.Right; ++X) {
            std::uint32_t Red = 0, Green = 0, Blue = 0;
            const TPixel* P = From + Columns.First(X);
            const std::uint16_t* Share = Columns.Shares(X);
            for (int N = Columns.Count(X); N > 0; --N, ++P, ++Share) {
                Red += ((*P >> 16) & 0xFF) * *Share;
                Green += ((*P >> 8) & 0xFF) * *Share;
                Blue += (*P & 0xFF) * *Share;
            }
            To[0] = static_cast<std::uint16_t>(Red);
            To[1] = static_cast<std::uint16_t>(Green);
            To[2] = static_cast<std::uint16_t>(Blue);
            To += 3;
        }
    }
    constexpr std::uint32_t kRound = 1u << (2 * kShareBits - 1);
    thread_local std::vector<std::uint32_t> Down;
    Down.resize(static_cast<std::size_t>(Width) * 3);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        std::fill(Down.begin(), Down.end(), kRound);
        const std::uint16_t* Shares = Rows.Shares(Y);
        for (int R = 0; R < Rows.Count(Y); ++R) {
            const std::uint32_t Share = Shares[R];
            const std::uint16_t* From =
                Across.data() + static_cast<std::size_t>(Rows.First(Y) + R - FirstRow) * Width * 3;
            for (std::size_t I = 0; I < Down.size(); ++I)
                Down[I] += From[I] * Share;
        }
        TPixel* To = Out + static_cast<std::ptrdiff_t>(Y - Area.Top) * OutStride;
        for (int X = 0; X < Width; ++X) {
            const std::uint32_t* C = Down.data() + static_cast<std::size_t>(X) * 3;
            To[X] = 0xFF000000u | ((C[0] >> (2 * kShareBits)) << 16) | ((C[1] >> (2 * kShareBits)) << 8) |
                    (C[2] >> (2 * kShareBits));
        }
    }
}

} // namespace

bool IsWholeFactor(double Factor)
{
    return Factor >= 1.0 - kWholeTolerance && std::abs(Factor - std::round(Factor)) < kWholeTolerance;
}

void ResamplePicture(TPixelsView Picture, double Factor, const TRect& Area, TPixel* Out,
                     std::ptrdiff_t OutStride)
{
    if (Picture.IsNull() || Area.IsEmpty() || !(Factor > 0))
        return;
    if (IsWholeFactor(Factor))
        Magnify(Picture, static_cast<int>(std::lround(Factor)), Area, Out, OutStride);
    else
        Average(Picture, Factor, Area, Out, OutStride);
}
