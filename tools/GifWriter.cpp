#include "GifWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ExportError.h"

namespace {

// LZW codes of GIF are at most 12 bits wide.
constexpr int kCodeBits = 12;
constexpr int kMaxCodes = 1 << kCodeBits;
// The code table's hash: twice the codes it holds, so that probing stays
// short, and spread by Fibonacci hashing. An entry is never all ones: its
// code is always larger than the prefix code in its key.
constexpr int kHashBits = 13;
constexpr std::uint32_t kHashSize = 1u << kHashBits;
constexpr std::uint32_t kHashMultiplier = 2654435769u;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
// Pixels compared at once when looking for the unchanged ones.
constexpr int kSameBlock = 16;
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
    // The code table as an open-addressed hash of (prefix code, next index),
    // each entry the key and its code in one word: small enough to stay in
    // the processor's nearest cache, where a table indexed directly by both
    // would miss it at almost every pixel.
    std::vector<std::uint32_t> Table(kHashSize, kNoEntry);
    // Beside it, the codes of runs of one index: Runs[s][k - 1] stands for k
    // times s. A run only ever grows by one, so they are all there up to the
    // longest, and a long run of one index (the transparent pixels of a
    // frame, above all) is matched in one step instead of one per pixel.
    std::vector<std::vector<std::uint16_t>> Runs(static_cast<std::size_t>(Alphabet));
    const auto StartTable = [&] {
        for (int S = 0; S < Alphabet; ++S)
            Runs[S].assign(1, static_cast<std::uint16_t>(S));
    };
    StartTable();
    int CodeSize = MinCodeSize + 1;
    int NextCode = Alphabet + 2;
    // Writes Prefix and gives the next code to its extension, or starts a
    // new table when it is full; true when the code was given.
    const auto Emit = [&](int Prefix) {
        Packer.Put(Prefix, CodeSize);
        if (NextCode < kMaxCodes) {
            if (NextCode == (1 << CodeSize))
                ++CodeSize;
            ++NextCode;
            return true;
        }
        Packer.Put(ClearCode, CodeSize);
        std::fill(Table.begin(), Table.end(), kNoEntry);
        StartTable();
        CodeSize = MinCodeSize + 1;
        NextCode = Alphabet + 2;
        return false;
    };
    Packer.Put(ClearCode, CodeSize);
    if (Count > 0) {
        int Prefix = Indices[0];
        // When Prefix stands for a run: its index and length; else length 0.
        int RunIndex = Prefix;
        std::size_t RunLength = 1;
        std::size_t I = 1;
        while (I < Count) {
            const int Symbol = Indices[I];
            if (RunLength > 0 && Symbol == RunIndex) {
                // How far the run goes on, looked at no further than one
                // index past the longest code of the run.
                std::vector<std::uint16_t>& Run = Runs[Symbol];
                const std::size_t Enough = Run.size() + 1 - RunLength;
                std::size_t More = 1;
                while (More < Enough && I + More < Count && Indices[I + More] == Symbol)
                    ++More;
                const std::size_t Wanted = RunLength + More;
                const std::size_t Longest = std::min(Wanted, Run.size());
                I += Longest - RunLength;
                RunLength = Longest;
                Prefix = Run[Longest - 1];
                if (Longest < Wanted) {
                    // The run goes on beyond the longest code there is.
                    if (Emit(Prefix))
                        Run.push_back(static_cast<std::uint16_t>(NextCode - 1));
                    Prefix = Symbol;
                    RunLength = 1;
                    ++I;
                }
                continue;
            }
            const std::uint32_t Key = (static_cast<std::uint32_t>(Symbol) << kCodeBits) | Prefix;
            std::uint32_t Slot = (Key * kHashMultiplier) >> (32 - kHashBits);
            while (Table[Slot] != kNoEntry && (Table[Slot] >> kCodeBits) != Key)
                Slot = (Slot + 1) & (kHashSize - 1);
            if (Table[Slot] != kNoEntry) {
                Prefix = static_cast<int>(Table[Slot] & (kMaxCodes - 1));
                RunLength = 0;
            } else {
                if (Emit(Prefix))
                    Table[Slot] = (Key << kCodeBits) | static_cast<std::uint32_t>(NextCode - 1);
                Prefix = Symbol;
                RunIndex = Symbol;
                RunLength = 1;
            }
            ++I;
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

std::uint8_t TGifWriter::LookUpIndex(QRgb Colour)
{
    Colour |= 0xFF000000u;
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

void TGifWriter::AddSamples(const QImage& Picture, int Count, const QRegion& Changed)
{
    if (Count <= 0)
        return;
    // One pass over the area that may have changed indexes its pixels (the
    // unchanged ones transparent), brings the previous frame up to date and
    // finds the smallest rectangle that holds every change. Only the pieces
    // of Changed are looked at, band by band of the region, row by row, so
    // that the pixels are met in the order of the rows, and new colours join
    // the palette in that order.
    const QRegion Area = FHavePrevious ? Changed.intersected(Picture.rect()) : QRegion(Picture.rect());
    const QRect Hint = Area.boundingRect();
    FScratch.assign(static_cast<std::size_t>(Hint.width()) * Hint.height(), kTransparentIndex);
    int Left = Hint.right() + 1;
    int Right = Hint.left() - 1;
    int Top = Hint.bottom() + 1;
    int Bottom = Hint.top() - 1;
    const auto Pieces = std::vector<QRect>(Area.begin(), Area.end());
    for (std::size_t Band = 0; Band < Pieces.size();) {
        std::size_t BandEnd = Band + 1;
        while (BandEnd < Pieces.size() && Pieces[BandEnd].top() == Pieces[Band].top() &&
               Pieces[BandEnd].bottom() == Pieces[Band].bottom())
            ++BandEnd;
        for (int Y = Pieces[Band].top(); Y <= Pieces[Band].bottom(); ++Y) {
            const auto* New = reinterpret_cast<const QRgb*>(Picture.constScanLine(Y));
            auto* Old = reinterpret_cast<QRgb*>(FPrevious.scanLine(Y));
            std::uint8_t* Row =
                FScratch.data() + static_cast<std::size_t>(Y - Hint.top()) * Hint.width() - Hint.left();
            for (std::size_t Piece = Band; Piece < BandEnd; ++Piece) {
                const int End = Pieces[Piece].right() + 1;
                int X = Pieces[Piece].left();
                while (X < End) {
                    // Unchanged pixels a block at a time.
                    if (FHavePrevious && X + kSameBlock <= End &&
                        std::memcmp(New + X, Old + X, kSameBlock * sizeof(QRgb)) == 0) {
                        X += kSameBlock;
                        continue;
                    }
                    if (!FHavePrevious || New[X] != Old[X]) {
                        Row[X] = IndexOf(New[X]);
                        Old[X] = New[X];
                        Left = std::min(Left, X);
                        Right = std::max(Right, X);
                        Top = std::min(Top, Y);
                        Bottom = Y;
                    }
                    ++X;
                }
            }
        }
        Band = BandEnd;
    }
    if (FHavePrevious && Bottom < Top) {
        // The same picture again: the frame on hold just stays longer.
        FPending.Samples += Count;
        FSamples += Count;
        return;
    }
    WritePending();

    const QRect Frame = FHavePrevious ? QRect(QPoint(Left, Top), QPoint(Right, Bottom)) : Hint;
    if (Frame == Hint) {
        std::swap(FPending.Indices, FScratch);
    } else {
        FPending.Indices.resize(static_cast<std::size_t>(Frame.width()) * Frame.height());
        for (int Y = Frame.top(); Y <= Frame.bottom(); ++Y)
            std::memcpy(FPending.Indices.data() + static_cast<std::size_t>(Y - Frame.top()) * Frame.width(),
                        FScratch.data() + static_cast<std::size_t>(Y - Hint.top()) * Hint.width() +
                            (Frame.left() - Hint.left()),
                        static_cast<std::size_t>(Frame.width()));
    }
    FPending.Area = Frame;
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
