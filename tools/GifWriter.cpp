#include "GifWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AtomicFile.h"

namespace {

// LZW codes of GIF are at most 12 bits wide.
constexpr int kMaxCodes = 4096;
constexpr int kMaxSubBlock = 255;
constexpr std::uint8_t kTransparentIndex = 0;
constexpr int kMaxDelayCentiseconds = 65535;
// The table entry that stands for "transparent" still needs a colour.
constexpr QRgb kTransparentEntry = 0xFFFFFFFFu;

// Packs codes, low bits first, into GIF's length-prefixed sub-blocks.
class TCodePacker {
public:
    explicit TCodePacker(std::string& Out) : FOut(Out) {}

    void Put(int Code, int Size)
    {
        FBits |= static_cast<std::uint32_t>(Code) << FBitCount;
        FBitCount += Size;
        while (FBitCount >= 8) {
            PutByte(static_cast<char>(FBits & 0xFFu));
            FBits >>= 8;
            FBitCount -= 8;
        }
    }

    void Finish()
    {
        if (FBitCount > 0)
            PutByte(static_cast<char>(FBits & 0xFFu));
        FlushBlock();
        FOut += '\0';
    }

private:
    void PutByte(char Byte)
    {
        FBlock[FBlockSize++] = Byte;
        if (FBlockSize == kMaxSubBlock)
            FlushBlock();
    }

    void FlushBlock()
    {
        if (FBlockSize == 0)
            return;
        FOut += static_cast<char>(FBlockSize);
        FOut.append(FBlock, static_cast<std::size_t>(FBlockSize));
        FBlockSize = 0;
    }

    std::string& FOut;
    std::uint32_t FBits = 0;
    int FBitCount = 0;
    char FBlock[kMaxSubBlock] = {};
    int FBlockSize = 0;
};

void PutWord(std::string& Out, int Value)
{
    Out += static_cast<char>(Value & 0xFF);
    Out += static_cast<char>((Value >> 8) & 0xFF);
}

// The fewest bits that can tell apart indices 0 to MaxIndex; GIF's code
// size is never below 2.
int BitsFor(int MaxIndex)
{
    int Bits = 2;
    while ((1 << Bits) <= MaxIndex)
        ++Bits;
    return Bits;
}

} // namespace

void AppendGifLzw(const std::uint8_t* Indices, std::size_t Count, int MinCodeSize, std::string& Out)
{
    Out += static_cast<char>(MinCodeSize);
    TCodePacker Packer(Out);
    const int Alphabet = 1 << MinCodeSize;
    const int ClearCode = Alphabet;
    const int StopCode = Alphabet + 1;
    // The code table as a trie: the code for (prefix code, next index), or 0
    // for none yet (no added code can be 0).
    std::vector<std::uint16_t> Child(static_cast<std::size_t>(kMaxCodes) * Alphabet, 0);
    int CodeSize = MinCodeSize + 1;
    int NextCode = Alphabet + 2;
    Packer.Put(ClearCode, CodeSize);
    if (Count > 0) {
        int Prefix = Indices[0];
        for (std::size_t I = 1; I < Count; ++I) {
            const int Symbol = Indices[I];
            std::uint16_t& Slot = Child[static_cast<std::size_t>(Prefix) * Alphabet + Symbol];
            if (Slot != 0) {
                Prefix = Slot;
                continue;
            }
            Packer.Put(Prefix, CodeSize);
            if (NextCode < kMaxCodes) {
                if (NextCode == (1 << CodeSize))
                    ++CodeSize;
                Slot = static_cast<std::uint16_t>(NextCode++);
            } else {
                // The table is full: start a new one.
                Packer.Put(ClearCode, CodeSize);
                std::fill(Child.begin(), Child.end(), 0);
                CodeSize = MinCodeSize + 1;
                NextCode = Alphabet + 2;
            }
            Prefix = Symbol;
        }
        Packer.Put(Prefix, CodeSize);
    }
    Packer.Put(StopCode, CodeSize);
    Packer.Finish();
}

TGifWriter::TGifWriter(QSize PictureSize, int Fps, std::string Name)
    : FPrevious(PictureSize, QImage::Format_RGB32), FFps(Fps),
      FName(std::move(Name)), FPalette{kTransparentEntry}
{
    if (FPrevious.isNull())
        throw TExportError(CannotWrite(FName, "no memory for a copy of the picture"));
}

std::uint8_t TGifWriter::IndexOf(QRgb Colour)
{
    Colour |= 0xFF000000u;
    if (Colour == FLastColour && FLastIndex != kTransparentIndex)
        return FLastIndex;
    auto Found = FIndexOf.find(Colour);
    if (Found == FIndexOf.end()) {
        if (ColourCount() == kMaxColours)
            throw TExportError(CannotWrite(FName, "the picture has more than " + std::to_string(kMaxColours) +
                                                      " colours, more than a GIF palette holds beside its "
                                                      "transparent entry"));
        FPalette.push_back(Colour);
        Found = FIndexOf.emplace(Colour, static_cast<std::uint8_t>(FPalette.size() - 1)).first;
    }
    FLastColour = Colour;
    FLastIndex = Found->second;
    return FLastIndex;
}

// The smallest rectangle inside Hint that holds every pixel in which Picture
// differs from the previous frame.
QRect TGifWriter::ChangedArea(const QImage& Picture, const QRect& Hint) const
{
    const QRect R = Hint.intersected(Picture.rect());
    if (R.isEmpty())
        return {};
    const std::size_t RowBytes = static_cast<std::size_t>(R.width()) * 4;
    const auto RowDiffers = [&](int Y) {
        return std::memcmp(Picture.constScanLine(Y) + R.left() * 4, FPrevious.constScanLine(Y) + R.left() * 4,
                           RowBytes) != 0;
    };
    int Top = R.top();
    while (Top <= R.bottom() && !RowDiffers(Top))
        ++Top;
    if (Top > R.bottom())
        return {};
    int Bottom = R.bottom();
    while (!RowDiffers(Bottom))
        --Bottom;
    int Left = R.right();
    int Right = R.left();
    for (int Y = Top; Y <= Bottom; ++Y) {
        const auto* New = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y));
        const auto* Old = reinterpret_cast<const QRgb*>(FPrevious.constScanLine(Y));
        for (int X = R.left(); X < Left; ++X) {
            if (New[X] != Old[X]) {
                Left = X;
                break;
            }
        }
        for (int X = R.right(); X > Right; --X) {
            if (New[X] != Old[X]) {
                Right = X;
                break;
            }
        }
    }
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

void TGifWriter::AddSamples(const QImage& Picture, int Count, const QRegion& Changed)
{
    if (Count <= 0)
        return;
    QRect Area;
    if (!FHavePrevious) {
        Area = Picture.rect();
    } else {
        Area = ChangedArea(Picture, Changed.boundingRect());
        if (Area.isEmpty()) {
            // The same picture again: the frame on hold just stays longer.
            FPending.Samples += Count;
            FSamples += Count;
            return;
        }
    }
    WritePending();

    FPending.Area = Area;
    FPending.Indices.resize(static_cast<std::size_t>(Area.width()) * Area.height());
    std::uint8_t* Out = FPending.Indices.data();
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        const auto* New = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y));
        const auto* Old = reinterpret_cast<const QRgb*>(FPrevious.constScanLine(Y));
        for (int X = Area.left(); X <= Area.right(); ++X)
            *Out++ = (FHavePrevious && New[X] == Old[X]) ? kTransparentIndex : IndexOf(New[X]);
    }
    CopyArea(Picture, FPrevious, QRegion(Area));
    FHavePrevious = true;
    FPending.FirstSample = FSamples;
    FPending.Samples = Count;
    FPending.Valid = true;
    FSamples += Count;
}

int TGifWriter::CentisecondsAt(long long Sample) const
{
    return static_cast<int>(std::llround(static_cast<double>(Sample) * 100.0 / FFps));
}

void TGifWriter::WritePending()
{
    if (!FPending.Valid)
        return;
    // Delays are rounded where each frame starts, so that rounding never
    // adds up over the animation.
    const int Delay = std::min(CentisecondsAt(FPending.FirstSample + FPending.Samples) -
                                   CentisecondsAt(FPending.FirstSample),
                               kMaxDelayCentiseconds);

    // Graphic control: leave the frame in place, this delay, index 0 clear.
    constexpr char kDoNotDisposeWithTransparency = (1 << 2) | 1;
    FFrames += "\x21\xF9\x04";
    FFrames += kDoNotDisposeWithTransparency;
    PutWord(FFrames, Delay);
    FFrames += static_cast<char>(kTransparentIndex);
    FFrames += '\0';

    FFrames += '\x2C';
    PutWord(FFrames, FPending.Area.left());
    PutWord(FFrames, FPending.Area.top());
    PutWord(FFrames, FPending.Area.width());
    PutWord(FFrames, FPending.Area.height());
    FFrames += '\0';
    const std::uint8_t MaxIndex = *std::max_element(FPending.Indices.begin(), FPending.Indices.end());
    AppendGifLzw(FPending.Indices.data(), FPending.Indices.size(), BitsFor(MaxIndex), FFrames);

    ++FFrameCount;
    FPending.Valid = false;
}

std::string TGifWriter::Finish()
{
    WritePending();
    const int TableBits = BitsFor(static_cast<int>(FPalette.size()) - 1);
    const int TableSize = 1 << TableBits;

    std::string File = "GIF89a";
    PutWord(File, FPrevious.width());
    PutWord(File, FPrevious.height());
    // A global table, 8 bits a primary, of 2^TableBits entries.
    File += static_cast<char>(0x80 | (7 << 4) | (TableBits - 1));
    File += static_cast<char>(kTransparentIndex);
    File += '\0';
    for (int I = 0; I < TableSize; ++I) {
        const QRgb Entry = I < static_cast<int>(FPalette.size()) ? FPalette[I] : 0;
        File += static_cast<char>(qRed(Entry));
        File += static_cast<char>(qGreen(Entry));
        File += static_cast<char>(qBlue(Entry));
    }
    // Loop for ever.
    File += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    File += FFrames;
    File += '\x3B';
    return File;
}
