// Writes the glyph tables of the Mincho face as Qt draws it, unsmoothed and
// fully hinted: the canvas's face at 12 pixels, and the teaching layer's
// labels at 16 pixels:
//   glyph_table_gen > platform/core/MinchoGlyphs.cpp
//   glyph_table_gen labels > platform/core/MinchoLabelGlyphs.cpp
// The canvas and the layer then draw text from the tables on every platform,
// with no toolkit and no font file at run time. The output depends only on
// the font: the same font gives the same file.

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "QtFonts.h"

namespace {

// The characters of the canvas's table: printable ASCII, θ, the ideographic
// space and the full-width forms of ASCII.
std::vector<char32_t> CanvasCharacters()
{
    std::vector<char32_t> Codes;
    for (char32_t C = 0x20; C <= 0x7E; ++C)
        Codes.push_back(C);
    Codes.push_back(0x03B8);
    Codes.push_back(0x3000);
    for (char32_t C = 0xFF01; C <= 0xFF5E; ++C)
        Codes.push_back(C);
    return Codes;
}

// The Japanese the teaching layer writes: the step buttons' captions and
// hints (with the y axis's hint for the cosine) and the names of the points.
constexpr const char16_t* kLabelTexts[] = {
    u"ステップ１ステップ２ステップ３ステップ４",
    u"単位円を描く",
    u"円周上の点Ｐからｘ軸に垂線ＰＨを下ろす",
    u"円周上の点Ｐからｙ軸に垂線ＰＨを下ろす",
    u"ＰＨ を Ｐ の上に立てる",
    u"円柱の側面を剥がす",
    u"ＯＰＨ",
};

// The characters of the labels' table: the canvas's, the signs of the
// layer's formulas (°, π, the minus sign) and the Japanese it writes, in
// code order.
std::vector<char32_t> LabelCharacters()
{
    std::vector<char32_t> Base = CanvasCharacters();
    std::set<char32_t> Codes(Base.begin(), Base.end());
    Codes.insert({0x00B0, 0x03C0, 0x2212});
    for (const char16_t* Text : kLabelTexts)
        for (const char16_t* C = Text; *C; ++C)
            Codes.insert(*C);
    return {Codes.begin(), Codes.end()};
}

struct TTableKind {
    int PixelSize;
    std::vector<char32_t> (*Characters)();
    const char* Variable;
};

// Room around the pen position for ink that reaches beyond the cell.
constexpr int kMargin = 16;
constexpr int kScratchSize = 64;

struct TInkedGlyph {
    char32_t Code;
    int Left, Top, Width, Height, Advance;
    std::vector<unsigned char> Bits;
};

// Draws one character as the canvas used to: black on white at the top-left
// of its cell, and reads back the inked pixels.
TInkedGlyph Render(const QFont& Font, char32_t Code, bool& Ok)
{
    const QString Text = QString::fromUcs4(&Code, 1);
    const QFontMetrics Metrics(Font);
    QImage Scratch(kScratchSize, kScratchSize, QImage::Format_RGB32);
    Scratch.fill(Qt::white);
    {
        QPainter Painter(&Scratch);
        Painter.setFont(Font);
        Painter.setPen(QColor(Qt::black));
        Painter.drawText(QPoint(kMargin, kMargin + Metrics.ascent()), Text);
    }
    int MinX = kScratchSize, MinY = kScratchSize, MaxX = -1, MaxY = -1;
    for (int Y = 0; Y < kScratchSize; ++Y)
        for (int X = 0; X < kScratchSize; ++X) {
            const QRgb Pixel = Scratch.pixel(X, Y);
            if (Pixel == 0xFFFFFFFFu)
                continue;
            if (Pixel != 0xFF000000u || X == 0 || Y == 0 || X == kScratchSize - 1 || Y == kScratchSize - 1)
                Ok = false; // smoothed, or larger than the scratch picture
            MinX = std::min(MinX, X), MinY = std::min(MinY, Y);
            MaxX = std::max(MaxX, X), MaxY = std::max(MaxY, Y);
        }
    TInkedGlyph Glyph{Code, 0, 0, 0, 0, Metrics.horizontalAdvance(Text), {}};
    if (MaxX < 0)
        return Glyph;
    Glyph.Left = MinX - kMargin;
    Glyph.Top = MinY - kMargin;
    Glyph.Width = MaxX - MinX + 1;
    Glyph.Height = MaxY - MinY + 1;
    const int RowBytes = (Glyph.Width + 7) / 8;
    for (int Y = MinY; Y <= MaxY; ++Y) {
        std::vector<unsigned char> Row(RowBytes, 0);
        for (int X = MinX; X <= MaxX; ++X)
            if (Scratch.pixel(X, Y) == 0xFF000000u)
                Row[(X - MinX) / 8] |= static_cast<unsigned char>(0x80u >> ((X - MinX) % 8));
        Glyph.Bits.insert(Glyph.Bits.end(), Row.begin(), Row.end());
    }
    return Glyph;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication Application(argc, argv);
    const bool Labels = argc > 1 && std::strcmp(argv[1], "labels") == 0;
    if (argc > 2 || (argc == 2 && !Labels)) {
        std::fprintf(stderr, "usage: glyph_table_gen [labels]\n");
        return 2;
    }
    const TTableKind Kind = Labels ? TTableKind{16, LabelCharacters, "kMinchoLabelFace"}
                                   : TTableKind{12, CanvasCharacters, "kMinchoFace"};
    QFont Font = CanvasGlyphFont();
    Font.setPixelSize(Kind.PixelSize);
    const QFontInfo Info(Font);
    const QFontMetrics Metrics(Font);
    bool Ok = true;
    std::vector<TInkedGlyph> Glyphs;
    for (char32_t Code : Kind.Characters()) {
        if (!Metrics.inFont(QString::fromUcs4(&Code, 1).at(0)) && Code < 0x10000) {
            std::fprintf(stderr, "glyph_table_gen: %s lacks U+%04X\n", qPrintable(Info.family()),
                         unsigned(Code));
            return 1;
        }
        Glyphs.push_back(Render(Font, Code, Ok));
    }
    if (!Ok) {
        std::fprintf(stderr, "glyph_table_gen: %s draws smoothed or oversized glyphs at %d px\n",
                     qPrintable(Info.family()), Kind.PixelSize);
        return 1;
    }

    std::printf("// Generated by glyph_table_gen%s (platform/qt/GlyphTableGen.cpp) from %s at %d px,\n"
                "// unsmoothed and fully hinted. Do not edit: run the generator again.\n\n"
                "#include \"Glyphs.h\"\n\nnamespace {\n\n"
                "// clang-format off\nconstexpr std::uint8_t kBits[] = {\n",
                Labels ? " labels" : "", qPrintable(Info.family()), Info.pixelSize());
    std::size_t Offset = 0;
    std::vector<std::size_t> Offsets;
    for (const TInkedGlyph& G : Glyphs) {
        Offsets.push_back(Offset);
        std::printf("    // U+%04X", unsigned(G.Code));
        for (std::size_t I = 0; I < G.Bits.size(); ++I)
            std::printf("%s0x%02X,", I % 12 == 0 ? "\n    " : " ", G.Bits[I]);
        std::printf("\n");
        Offset += G.Bits.size();
    }
    if (Offset == 0)
        std::printf("    0,\n");
    std::printf("};\n\nconstexpr TGlyph kGlyphs[] = {\n");
    for (std::size_t I = 0; I < Glyphs.size(); ++I) {
        const TInkedGlyph& G = Glyphs[I];
        std::printf("    {0x%04X, %d, %d, %d, %d, %d, %zu},\n", unsigned(G.Code), G.Left, G.Top, G.Width,
                    G.Height, G.Advance, Offsets[I]);
    }
    std::printf("};\n// clang-format on\n\n} // namespace\n\n"
                "const TGlyphFace %s{\n"
                "    \"TorumikaMincho%d\", \"%s\", %d, %d, %d, kGlyphs, sizeof kGlyphs / sizeof kGlyphs[0], "
                "kBits};\n",
                Kind.Variable, Info.pixelSize(), qPrintable(Info.family()), Info.pixelSize(), Metrics.ascent(),
                Metrics.height());
    return 0;
}
