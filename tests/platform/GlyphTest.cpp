// The canvas writes from its own glyph table; these tests hold the table to
// the pixels Qt draws for the same face, size and settings, so that a label
// is what it was when the canvas wrote through QPainter.

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "Canvas.h"
#include "QtBackend.h"
#include "QtFonts.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 40;

// Text drawn by QPainter as the canvas used to: the cell filled with the
// brush when it is solid, then the glyphs in black, the cell's top-left at
// (X, Y).
QImage QtText(const QString& Text, int X, int Y, bool SolidBrush)
{
    const QFont Font = CanvasGlyphFont();
    const QFontMetrics Metrics(Font);
    QImage Picture(kWidth, kHeight, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    QPainter Painter(&Picture);
    Painter.setFont(Font);
    if (SolidBrush)
        Painter.fillRect(QRect(X, Y, Metrics.horizontalAdvance(Text), Metrics.height()), QColor(Qt::red));
    Painter.setPen(QColor(Qt::black));
    Painter.drawText(QPoint(X, Y + Metrics.ascent()), Text);
    return Picture;
}

QImage CanvasText(const QString& Text, int X, int Y, bool SolidBrush, TPoint& PenPos)
{
    TCanvas Canvas(kWidth, kHeight);
    if (SolidBrush)
        Canvas.Brush().SetColor(clRed);
    else
        Canvas.Brush().SetStyle(bsClear);
    Canvas.TextOut(X, Y, Text.toStdString());
    PenPos = Canvas.PenPos();
    return WrapBitmap(Canvas.Bitmap()).copy();
}

void ExpectSamePixels(const QString& Text, int X, int Y, bool SolidBrush)
{
    TPoint PenPos;
    const QImage Drawn = CanvasText(Text, X, Y, SolidBrush, PenPos);
    const QImage Expected = QtText(Text, X, Y, SolidBrush);
    int Differences = 0;
    for (int Row = 0; Row < kHeight; ++Row)
        for (int Column = 0; Column < kWidth; ++Column)
            if (Drawn.pixel(Column, Row) != Expected.pixel(Column, Row) && ++Differences <= 5)
                ADD_FAILURE() << "\"" << Text.toStdString() << "\" at " << X << "," << Y << ": pixel "
                              << Column << "," << Row << " is " << std::hex << Drawn.pixel(Column, Row)
                              << ", Qt drew " << Expected.pixel(Column, Row) << std::dec;
    EXPECT_EQ(Differences, 0) << Text.toStdString();
    EXPECT_EQ(PenPos.X, X + QFontMetrics(CanvasGlyphFont()).horizontalAdvance(Text)) << Text.toStdString();
    EXPECT_EQ(PenPos.Y, Y);
}

TEST(Glyphs, TableIsTheFaceQtDrawsWithItsMetrics)
{
    const QFontInfo Info(CanvasGlyphFont());
    const QFontMetrics Metrics(CanvasGlyphFont());
    EXPECT_EQ(QString::fromUtf8(kMinchoFace.Source), Info.family());
    EXPECT_EQ(std::string(kMinchoFace.Name).find("IPA"), std::string::npos)
        << "the licence forbids the original's name";
    EXPECT_EQ(kMinchoFace.PixelSize, Info.pixelSize());
    EXPECT_EQ(kMinchoFace.Ascent, Metrics.ascent());
    EXPECT_EQ(kMinchoFace.Height, Metrics.height());
}

TEST(Glyphs, EveryGlyphIsThePixelsQtDraws)
{
    for (std::size_t I = 0; I < kMinchoFace.GlyphCount; ++I) {
        const char32_t Code = kMinchoFace.Glyphs[I].Code;
        const QString Text = QString::fromUcs4(&Code, 1);
        ExpectSamePixels(Text, 20, 10, false);
    }
}

TEST(Glyphs, TextsAreThePixelsQtDraws)
{
    struct TCase {
        const char* Text;
        int X, Y;
        bool SolidBrush;
    };
    const TCase Cases[] = {
        {"ｘ", 10, 5, true},
        {"ｙ", 3, 0, false},
        {"ｚ", 50, 20, true},
        {"ｓｉｎθ ｃｏｓθ", 2, 4, true},
        {"　 sin ｏｒ cos", 2, 4, false},
        {"Step 1: (x, y) = {0.5}!", 1, 12, true},
        {"ＰＨ ｏｎ Ｐ", 0, 0, false},
        {"ｘ", -5, -3, true},
        {"ｙｚ", 110, 30, true},
    };
    for (const TCase& C : Cases)
        ExpectSamePixels(QString::fromUtf8(C.Text), C.X, C.Y, C.SolidBrush);
}

// The labels' table is the same face at 16 pixels, but for the letters whose
// fixed-pitch glyph is a digit's pixels: those come from the proportional
// face of the same design (see GlyphTableGen.cpp).
TEST(Glyphs, LabelGlyphsAreThePixelsQtDraws)
{
    QFont Fixed = CanvasGlyphFont();
    Fixed.setPixelSize(kMinchoLabelFace.PixelSize);
    QFont Proportional = Fixed;
    Proportional.setFamilies({QStringLiteral("IPAPMincho")});
    ASSERT_EQ(QFontInfo(Fixed).family(), QStringLiteral("IPAMincho"));
    ASSERT_EQ(QFontInfo(Proportional).family(), QStringLiteral("IPAPMincho"));
    // A glyph's inked pixels as rows of '#' and '.', wherever they stand.
    const auto Ink = [](const QImage& Picture) {
        int Left = Picture.width(), Top = Picture.height(), Right = -1, Bottom = -1;
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X)
                if (Picture.pixel(X, Y) != 0xFFFFFFFFu) {
                    Left = std::min(Left, X), Top = std::min(Top, Y);
                    Right = std::max(Right, X), Bottom = std::max(Bottom, Y);
                }
        std::string Rows;
        for (int Y = Top; Y <= Bottom; ++Y, Rows += '\n')
            for (int X = Left; X <= Right; ++X)
                Rows += Picture.pixel(X, Y) == 0xFFFFFFFFu ? '.' : '#';
        return Rows;
    };
    const auto Drawn = [&](const QFont& Font, char32_t Code) {
        QImage Picture(64, 64, QImage::Format_RGB32);
        Picture.fill(Qt::white);
        QPainter Painter(&Picture);
        Painter.setFont(Font);
        Painter.setPen(QColor(Qt::black));
        Painter.drawText(QPoint(16, 16 + QFontMetrics(Font).ascent()), QString::fromUcs4(&Code, 1));
        Painter.end();
        return Ink(Picture);
    };
    const auto Table = [&](char32_t Code) {
        const TGlyph& Glyph = kMinchoLabelFace.Find(Code);
        std::string Rows;
        for (int Y = 0; Y < Glyph.Height; ++Y, Rows += '\n')
            for (int X = 0; X < Glyph.Width; ++X)
                Rows += Glyph.Inked(X, Y, kMinchoLabelFace.Bits) ? '#' : '.';
        return Rows;
    };
    for (std::size_t I = 0; I < kMinchoLabelFace.GlyphCount; ++I) {
        const char32_t Code = kMinchoLabelFace.Glyphs[I].Code;
        const bool FromProportional = Code == U'O' || Code == U'l';
        EXPECT_EQ(Table(Code), Drawn(FromProportional ? Proportional : Fixed, Code)) << "U+" << std::hex
                                                                                    << unsigned(Code);
    }
}

// Every letter of the labels reads as itself: none is a digit's pixels, the
// origin's O is round and wider than 0, and l is not 1. The fixed-pitch face
// at 16 pixels draws O as 0 and l as 1.
TEST(Glyphs, LabelLettersAreNotDigits)
{
    const auto Same = [](char32_t A, char32_t B) {
        const TGlyph& G = kMinchoLabelFace.Find(A);
        const TGlyph& H = kMinchoLabelFace.Find(B);
        if (G.Width != H.Width || G.Height != H.Height)
            return false;
        for (int Y = 0; Y < G.Height; ++Y)
            for (int X = 0; X < G.Width; ++X)
                if (G.Inked(X, Y, kMinchoLabelFace.Bits) != H.Inked(X, Y, kMinchoLabelFace.Bits))
                    return false;
        return true;
    };
    for (char32_t Letter = U'A'; Letter <= U'z'; Letter = Letter == U'Z' ? U'a' : Letter + 1)
        for (char32_t Digit = U'0'; Digit <= U'9'; ++Digit)
            EXPECT_FALSE(Same(Letter, Digit)) << char(Letter) << " is drawn as " << char(Digit);
    const TGlyph& O = kMinchoLabelFace.Find(U'O');
    const TGlyph& Zero = kMinchoLabelFace.Find(U'0');
    EXPECT_GT(int(O.Width), int(Zero.Width));
    EXPECT_GT(int(O.Advance), int(Zero.Advance));
    // Round: as wide as it is tall, within a pixel.
    EXPECT_LE(std::abs(O.Width - O.Height), 1);
    EXPECT_FALSE(Same(U'l', U'1'));
    EXPECT_FALSE(Same(U'l', U'I'));
}

TEST(Glyphs, MissingAndMalformedCharactersTakeTheReplacement)
{
    TCanvas Canvas(40, 20);
    EXPECT_EQ(Canvas.TextWidth("\xE5\x8D\x98"), Canvas.TextWidth("?")); // 単: not in the table
    EXPECT_EQ(Canvas.TextWidth("\xFF"), Canvas.TextWidth("?"));
    EXPECT_EQ(Canvas.TextWidth("a\xE3\x81"), Canvas.TextWidth("a") + 2 * Canvas.TextWidth("?")); // cut short
}

} // namespace
