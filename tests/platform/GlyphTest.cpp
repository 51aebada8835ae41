// The canvas writes from its own glyph table; these tests hold the table to
// the pixels Qt draws for the same face, size and settings, so that a label
// is what it was when the canvas wrote through QPainter.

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

TEST(Glyphs, MissingAndMalformedCharactersTakeTheReplacement)
{
    TCanvas Canvas(40, 20);
    EXPECT_EQ(Canvas.TextWidth("\xE5\x8D\x98"), Canvas.TextWidth("?")); // 単: not in the table
    EXPECT_EQ(Canvas.TextWidth("\xFF"), Canvas.TextWidth("?"));
    EXPECT_EQ(Canvas.TextWidth("a\xE3\x81"), Canvas.TextWidth("a") + 2 * Canvas.TextWidth("?")); // cut short
}

} // namespace
