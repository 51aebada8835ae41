// Line breaking of the captions: the rules of Latin and Japanese text, and
// the even wrapping of a caption by them.

#include "LineBreak.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "Glyphs.h"

namespace {

// May not start a line: closing punctuation, small kana, the prolonged
// sound and iteration marks, and the particle を (Latin closers too).
constexpr std::u32string_view kNoStart = U"、。，．・：；？！）」』】〕〉》］｝〙〗ー―～々ゝゞヽヾ"
                                         U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
                                         U"を"
                                         U",.:;!?)]}";
// May not end a line: opening brackets.
constexpr std::u32string_view kNoEnd = U"（「『【〔〈《［｛〘〖([{";
// What ends a sentence or a clause.
constexpr std::u32string_view kSentencePunctuation = U"、。，．";
// Ends a phrase: what a line may break after.
constexpr std::u32string_view kPunctuation = U"、。，．：；？！）」』】〕〉》］｝";

constexpr char32_t kWideFrom = 0x3000;
constexpr char32_t kHiraganaFrom = 0x3041;
constexpr char32_t kHiraganaTo = 0x309F;

bool Has(std::u32string_view Set, char32_t Code) { return Set.find(Code) != std::u32string_view::npos; }
bool IsSpace(char32_t Code) { return Code == U' ' || Code == U'\u3000'; }

std::string Utf8(char32_t Code)
{
    std::string Bytes;
    if (Code < 0x80) {
        Bytes += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Bytes += static_cast<char>(0xC0 | (Code >> 6));
        Bytes += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Bytes += static_cast<char>(0xE0 | (Code >> 12));
        Bytes += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Bytes += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Bytes += static_cast<char>(0xF0 | (Code >> 18));
        Bytes += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Bytes += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Bytes += static_cast<char>(0x80 | (Code & 0x3F));
    }
    return Bytes;
}

// Whether a line may break between Before and After, which stand side by
// side with no space: only in Japanese text, after a particle or
// punctuation.
bool PhraseEndsBetween(char32_t Before, char32_t After)
{
    if (!LineEndAllowed(Before) || !LineStartAllowed(After))
        return false;
    if (!IsWide(Before) && !IsWide(After))
        return false;
    // Hiragana starts a phrase only after a comma or a full stop (、そして):
    // after a closing bracket it is a particle ("」へ").
    if (IsHiragana(After))
        return Has(kSentencePunctuation, Before);
    return Has(kPunctuation, Before) || IsHiragana(Before);
}

// Whether a line may break at a space between Before and After: not before
// what may not start a line, nor before hiragana (a particle written after
// a space stays with its word: "ＰＨ を", "Ｐ の").
bool BreaksAtSpace(char32_t Before, char32_t After)
{
    return LineEndAllowed(Before) && LineStartAllowed(After) && !IsHiragana(After);
}

// The pieces of Text, broken where Breaks says between two characters with
// no space between them, and at the spaces BreaksAtSpace allows.
template <typename TBreaks> std::vector<TLinePiece> Split(std::string_view Text, TBreaks&& Breaks)
{
    std::vector<TLinePiece> Result;
    std::string Space;
    char32_t Last = 0;
    ForEachCodePoint(Text, [&](char32_t Code) {
        if (IsSpace(Code)) {
            Space += Utf8(Code);
            return;
        }
        const bool Opens = Result.empty() || (Space.empty() ? Breaks(Last, Code) : BreaksAtSpace(Last, Code));
        if (Opens)
            Result.push_back({Utf8(Code), std::exchange(Space, {})});
        else
            Result.back().Text += std::exchange(Space, {}) + Utf8(Code);
        Last = Code;
    });
    return Result;
}

std::string Joined(const std::vector<TLinePiece>& Pieces, std::size_t From, std::size_t To)
{
    std::string Line;
    for (std::size_t I = From; I < To; ++I)
        Line += (I == From ? std::string() : Pieces[I].Space) + Pieces[I].Text;
    return Line;
}

// The pieces a line is filled from at Width: the phrases, each too wide on
// its own broken into its units.
std::vector<TLinePiece> Fillers(const std::vector<TLinePiece>& Phrases, int Width,
                                const TLineMeasure& Measure)
{
    std::vector<TLinePiece> Result;
    for (const TLinePiece& Phrase : Phrases) {
        if (Measure(Phrase.Text) <= Width) {
            Result.push_back(Phrase);
            continue;
        }
        std::vector<TLinePiece> Units = LineUnits(Phrase.Text);
        Units.front().Space = Phrase.Space;
        Result.insert(Result.end(), Units.begin(), Units.end());
    }
    return Result;
}

// Lines no wider than Width where the pieces allow, each taking as many as fit.
std::vector<std::string> Filled(const std::vector<TLinePiece>& Phrases, int Width,
                                const TLineMeasure& Measure)
{
    const std::vector<TLinePiece> Pieces = Fillers(Phrases, Width, Measure);
    std::vector<std::string> Lines;
    std::size_t From = 0;
    for (std::size_t I = 1; I <= Pieces.size(); ++I)
        if (I == Pieces.size() || Measure(Joined(Pieces, From, I + 1)) > Width) {
            Lines.push_back(Joined(Pieces, From, I));
            From = I;
        }
    return Lines;
}

} // namespace

bool IsHiragana(char32_t Code) { return Code >= kHiraganaFrom && Code <= kHiraganaTo; }

bool IsWide(char32_t Code) { return Code >= kWideFrom; }

bool LineStartAllowed(char32_t First) { return !Has(kNoStart, First); }

bool LineEndAllowed(char32_t Last) { return !Has(kNoEnd, Last); }

std::vector<TLinePiece> LinePhrases(std::string_view Text) { return Split(Text, PhraseEndsBetween); }

std::vector<TLinePiece> LineUnits(std::string_view Phrase)
{
    return Split(Phrase, [](char32_t Before, char32_t After) {
        return (IsWide(Before) || IsWide(After)) && LineEndAllowed(Before) && LineStartAllowed(After);
    });
}

std::vector<std::string> WrapLines(const std::string& Text, int Width, const TLineMeasure& Measure)
{
    if (Width <= 0 || Measure(Text) <= Width)
        return {Text};
    const std::vector<TLinePiece> Phrases = LinePhrases(Text);
    if (Phrases.empty())
        return {Text};
    const std::size_t Count = Filled(Phrases, Width, Measure).size();
    // No narrower than the widest phrase that fits whole: evening the lines
    // never breaks inside a phrase that needs no break.
    int Narrow = 1;
    for (const TLinePiece& Phrase : Phrases)
        if (const int W = Measure(Phrase.Text); W <= Width)
            Narrow = std::max(Narrow, W);
    int Wide = Width;
    while (Narrow < Wide) {
        const int Mid = (Narrow + Wide) / 2;
        if (Filled(Phrases, Mid, Measure).size() <= Count)
            Wide = Mid;
        else
            Narrow = Mid + 1;
    }
    return Filled(Phrases, Wide, Measure);
}
