#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QRect>

#include "FrameSampler.h"

// Writes a looping GIF animation from samples of the lesson.
//
// The palette is exact: every colour of the picture gets its own entry, so
// nothing is dithered or shifted. Each frame holds only the rectangle that
// changed since the frame before, and within it the unchanged pixels are
// transparent, which the compression then packs into almost nothing. As the
// palette grows while the lesson runs, the file is put together at the end.
class TGifWriter : public TSampleSink {
public:
    // Index 0 stays transparent; the colours take the rest.
    static constexpr int kMaxColours = 255;

    // Name is the output's name for messages.
    TGifWriter(QSize PictureSize, int Fps, std::string Name);

    void AddSamples(const QImage& Picture, int Count, const QRegion& Changed) override;
    // The whole file. Call once, after the last samples.
    std::string Finish();

    int FrameCount() const { return FFrameCount; }
    int ColourCount() const { return static_cast<int>(FPalette.size()) - 1; }

private:
    struct TPendingFrame {
        QRect Area;
        std::vector<std::uint8_t> Indices;
        long long FirstSample = 0;
        long long Samples = 0;
        bool Valid = false;
    };

    // The palette index of Colour, given it if new; the colour asked for
    // last is answered at once.
    std::uint8_t IndexOf(QRgb Colour)
    {
        if ((Colour | 0xFF000000u) == FLastColour && FLastIndex != 0)
            return FLastIndex;
        return LookUpIndex(Colour);
    }
    std::uint8_t LookUpIndex(QRgb Colour);
    void WritePending();
    int CentisecondsAt(long long Sample) const;

    QImage FPrevious;
    bool FHavePrevious = false;
    int FFps;
    std::string FName;
    std::vector<QRgb> FPalette;
    std::unordered_map<QRgb, std::uint8_t> FIndexOf;
    QRgb FLastColour = 0;
    std::uint8_t FLastIndex = 0;
    TPendingFrame FPending;
    // The indices of the area that may have changed, before they are cut
    // down to what did.
    std::vector<std::uint8_t> FScratch;
    long long FSamples = 0;
    std::string FFrames;
    int FFrameCount = 0;
};

// GIF's variable-length LZW code for one image: the minimum code size byte,
// the data in sub-blocks of at most 255 bytes and the closing empty block.
// Every index must be below 1 << MinCodeSize.
void AppendGifLzw(const std::uint8_t* Indices, std::size_t Count, int MinCodeSize, std::string& Out);
