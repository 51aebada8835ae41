// The GIF writer on its own: pictures of chosen colours and patterns go in,
// giflib decodes them back to the same pixels and delays.

#include <random>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportError.h"
#include "ExportSupport.h"
#include "GifWriter.h"

namespace {

constexpr QSize kSize{97, 61};
// The block that the second picture of a test changes.
constexpr QRect kChangedBlock{40, 20, 7, 11};

// A picture of Colours distinct colours laid out by Pattern. With Changed,
// the pixels of kChangedBlock take the next colour of the set instead.
enum class TPattern { Noise, Stripes, LongRuns };

QImage MakePicture(int Colours, TPattern Pattern, unsigned Seed = 1, bool Changed = false)
{
    QImage Picture(kSize, QImage::Format_RGB32);
    std::mt19937 Random(Seed);
    for (int Y = 0; Y < kSize.height(); ++Y) {
        for (int X = 0; X < kSize.width(); ++X) {
            int Index = 0;
            switch (Pattern) {
            case TPattern::Noise:
                Index = static_cast<int>(Random() % Colours);
                break;
            case TPattern::Stripes:
                Index = (X / 3 + Y) % Colours;
                break;
            case TPattern::LongRuns:
                Index = (Y % 20 == 0) ? 1 : 0;
                break;
            }
            if (Changed && kChangedBlock.contains(X, Y))
                Index = (Index + 1) % Colours;
            Picture.setPixel(X, Y, qRgb(Index * 7 % 256, Index * 13 % 256, Index));
        }
    }
    return Picture;
}

QString WriteGif(TGifWriter& Writer, const QString& Path)
{
    const std::string Bytes = Writer.Finish();
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return {};
    File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return Path;
}

struct TPictureCase {
    const char* Name;
    int Colours;
    TPattern Pattern;
};

class GifWriterPictureTest : public ::testing::TestWithParam<TPictureCase> {};

// The code width grows with the colours used; noise of many colours fills
// the 4096-entry code table again and again.
TEST_P(GifWriterPictureTest, DecodesToTheSamePixels)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QImage First = MakePicture(GetParam().Colours, GetParam().Pattern);
    // The second picture changes a small block, the third changes nothing.
    const QImage Second = MakePicture(GetParam().Colours, GetParam().Pattern, 1, true);
    TGifWriter Writer(kSize, 50, "test.gif");
    Writer.AddSamples(First, 1, QRegion(First.rect()));
    Writer.AddSamples(Second, 2, QRegion(First.rect()));
    Writer.AddSamples(Second, 3, QRegion(First.rect()));

    const TDecodedGif Gif = DecodeGif(WriteGif(Writer, Folder.filePath("test.gif")));
    ASSERT_EQ(Gif.Error, "");
    EXPECT_EQ(Gif.Size, kSize);
    ASSERT_EQ(Gif.Frames.size(), 2u);
    EXPECT_TRUE(Gif.Frames[0].Picture == First);
    EXPECT_TRUE(Gif.Frames[1].Picture == Second);
    EXPECT_EQ(Gif.Frames[0].DelayCs, 2);
    EXPECT_EQ(Gif.Frames[1].DelayCs, 10);
    // Only the rectangle that changed is stored.
    EXPECT_EQ(Gif.Frames[1].Area, kChangedBlock);
    EXPECT_EQ(Writer.ColourCount(), GetParam().Colours);
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TPictureCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(Palettes, GifWriterPictureTest,
                         ::testing::Values(TPictureCase{"LongRunsOfTwoColours", 2, TPattern::LongRuns},
                                           TPictureCase{"ThreeColours", 3, TPattern::Stripes},
                                           TPictureCase{"SeventeenColours", 17, TPattern::Stripes},
                                           TPictureCase{"FullPaletteNoise", TGifWriter::kMaxColours,
                                                        TPattern::Noise}),
                         [](const ::testing::TestParamInfo<TPictureCase>& Info) { return Info.param.Name; });

TEST(GifWriter, RefusesAPictureWithMoreColoursThanThePaletteHolds)
{
    TGifWriter Writer(kSize, 50, "many.gif");
    const QImage Picture = MakePicture(TGifWriter::kMaxColours + 1, TPattern::Noise);
    try {
        Writer.AddSamples(Picture, 1, QRegion(Picture.rect()));
        FAIL() << "a picture of 256 colours was taken";
    } catch (const TExportError& Error) {
        EXPECT_NE(std::string(Error.what()).find("many.gif"), std::string::npos) << Error.what();
        EXPECT_NE(std::string(Error.what()).find("colours"), std::string::npos) << Error.what();
    }
}

TEST(GifWriter, RoundsDelaysWhereEachFrameStartsSoThatTheyAddUp)
{
    // At 30 samples a second, frames of one sample start at 0, 3.33, 6.67
    // and 10 hundredths: rounded there, they last 3, 4 and 3.
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TGifWriter Writer(kSize, 30, "test.gif");
    for (unsigned Seed = 1; Seed <= 3; ++Seed) {
        const QImage Picture = MakePicture(5, TPattern::Noise, Seed);
        Writer.AddSamples(Picture, 1, QRegion(Picture.rect()));
    }
    const TDecodedGif Gif = DecodeGif(WriteGif(Writer, Folder.filePath("test.gif")));
    ASSERT_EQ(Gif.Error, "");
    ASSERT_EQ(Gif.Frames.size(), 3u);
    EXPECT_EQ(Gif.Frames[0].DelayCs, 3);
    EXPECT_EQ(Gif.Frames[1].DelayCs, 4);
    EXPECT_EQ(Gif.Frames[2].DelayCs, 3);
}

} // namespace
