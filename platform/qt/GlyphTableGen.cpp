// Writes the glyph tables of the Mincho face as Qt draws it, unsmoothed and
// fully hinted: the canvas's face at 12 pixels, and the teaching layer's
// labels at 16 pixels:
//   glyph_table_gen > platform/core/MinchoGlyphs.cpp
//   glyph_table_gen labels > platform/core/MinchoLabelGlyphs.cpp
// The canvas and the layer then draw text from the tables on every platform,
// with no toolkit and no font file at run time. The output depends only on
// the fonts: the same fonts give the same file.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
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
    // θ's readout: where P stands, tan θ's "no value", the turns.
    u"第１２３４象限ｘｙ軸上は値なし１回転（円柱の側面）×",
};

// The characters of the labels' table: the canvas's, the signs of the
// layer's formulas (°, ×, π, the minus sign) and the Japanese it writes, in
// code order.
std::vector<char32_t> LabelCharacters()
{
    std::vector<char32_t> Base = CanvasCharacters();
    std::set<char32_t> Codes(Base.begin(), Base.end());
    Codes.insert({0x00B0, 0x00D7, 0x03C0, 0x2212});
    for (const char16_t* Text : kLabelTexts)
        for (const char16_t* C = Text; *C; ++C)
            Codes.insert(*C);
    return {Codes.begin(), Codes.end()};
}

// At the labels' 16 pixels the fixed-pitch face draws two letters with a
// digit's pixels: O is the narrow oval of 0, and l is 1. The labels name the
// origin O and write l in their captions, so these letters come from the
// same design's proportional face, where O is round and wider than 0 and l
// has a flat serif in place of 1's flag.
constexpr char32_t kProportionalLetters[] = {U'O', U'l'};

// The proportional face of the fixed-pitch face the tables are drawn from.
constexpr const char* kFixedPitchFace = "IPAMincho";
constexpr const char* kProportionalFace = "IPAPMincho";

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

// A letter's glyph drawn from the proportional face, set on the fixed-pitch
// face's baseline as the two faces draw it: hinting puts their baselines a
// pixel apart at some sizes, so it is measured on the flat foot of H. A glyph
// narrower than the fixed pitch keeps the pitch, centred in it, so that a
// word keeps its spacing.
TInkedGlyph RenderProportional(const QFont& Fixed, const QFont& Proportional, char32_t Code, bool& Ok)
{
    const auto Foot = [&Ok](const QFont& Font) {
        const TInkedGlyph H = Render(Font, U'H', Ok);
        return H.Top + H.Height;
    };
    TInkedGlyph Glyph = Render(Proportional, Code, Ok);
    Glyph.Top += Foot(Fixed) - Foot(Proportional);
    const int Pitch = QFontMetrics(Fixed).horizontalAdvance(QString::fromUcs4(&Code, 1));
    if (Glyph.Advance < Pitch) {
        Glyph.Left += (Pitch - Glyph.Advance + 1) / 2;
        Glyph.Advance = Pitch;
    }
    return Glyph;
}

bool SameInk(const TInkedGlyph& A, const TInkedGlyph& B)
{
    return A.Width == B.Width && A.Height == B.Height && A.Bits == B.Bits;
}

// The first ASCII letter drawn with an ASCII digit's pixels, or 0.
char32_t LetterLikeADigit(const std::vector<TInkedGlyph>& Glyphs)
{
    for (const TInkedGlyph& Letter : Glyphs)
        for (const TInkedGlyph& Digit : Glyphs)
            if (((Letter.Code >= U'A' && Letter.Code <= U'Z') ||
                 (Letter.Code >= U'a' && Letter.Code <= U'z')) &&
                Digit.Code >= U'0' && Digit.Code <= U'9' && SameInk(Letter, Digit))
                return Letter.Code;
    return 0;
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
    // The labels' O and l come from the proportional face of the same design.
    QFont Proportional = Font;
    Proportional.setFamilies({QString::fromLatin1(kProportionalFace)});
    if (Labels && (Info.family() != QLatin1String(kFixedPitchFace) ||
                   QFontInfo(Proportional).family() != QLatin1String(kProportionalFace))) {
        std::fprintf(stderr, "glyph_table_gen: the labels' table needs %s and %s; found %s and %s\n",
                     kFixedPitchFace, kProportionalFace, qPrintable(Info.family()),
                     qPrintable(QFontInfo(Proportional).family()));
        return 1;
    }
    bool Ok = true;
    std::vector<TInkedGlyph> Glyphs;
    for (char32_t Code : Kind.Characters()) {
        if (!Metrics.inFont(QString::fromUcs4(&Code, 1).at(0)) && Code < 0x10000) {
            std::fprintf(stderr, "glyph_table_gen: %s lacks U+%04X\n", qPrintable(Info.family()),
                         unsigned(Code));
            return 1;
        }
        const bool FromProportional =
            Labels && std::find(std::begin(kProportionalLetters), std::end(kProportionalLetters), Code) !=
                          std::end(kProportionalLetters);
        Glyphs.push_back(FromProportional ? RenderProportional(Font, Proportional, Code, Ok)
                                          : Render(Font, Code, Ok));
    }
    if (!Ok) {
        std::fprintf(stderr, "glyph_table_gen: %s draws smoothed or oversized glyphs at %d px\n",
                     qPrintable(Info.family()), Kind.PixelSize);
        return 1;
    }
    if (const char32_t Letter = Labels ? LetterLikeADigit(Glyphs) : 0) {
        std::fprintf(stderr, "glyph_table_gen: the labels' %c has a digit's pixels\n", char(Letter));
        return 1;
    }

    std::printf("// Generated by glyph_table_gen%s (platform/qt/GlyphTableGen.cpp) from %s at %d px,\n"
                "// unsmoothed and fully hinted%s%s. Do not edit: run the generator again.\n\n"
                "#include \"Glyphs.h\"\n\nnamespace {\n\n"
                "// clang-format off\nconstexpr std::uint8_t kBits[] = {\n",
                Labels ? " labels" : "", qPrintable(Info.family()), Info.pixelSize(),
                Labels ? "; O and l from " : "", Labels ? kProportionalFace : "");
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
                Kind.Variable, Info.pixelSize(), qPrintable(Info.family()), Info.pixelSize(),
                Metrics.ascent(), Metrics.height());
    return 0;
}
