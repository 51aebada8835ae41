#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where a caption may be broken onto another line, by the rules of the
// language it is written in, and the caption so wrapped.
//
// Latin text breaks at spaces only, never inside a word. Japanese text
// keeps its phrases whole where it can: a phrase is a word of kanji,
// katakana or full-width letters with the hiragana that follow it
// (okurigana, particles: 点Ｐから, 垂線ＰＨを), so a line breaks after a
// particle, after punctuation or at a space. No line starts with a
// character that may not start one (small kana, the prolonged sound mark,
// 、。，．・：」』）】 and the like, and the particle を), and none ends with
// one that opens (「『（【 and the like); hiragana after a space stays with
// what stands before it. Only a phrase too wide for a line on its own is
// broken inside, between characters, by the same rules at the start and
// end of a line.

// A piece a line keeps whole, and the space that stood before it (none, or
// a space or an ideographic one, which goes where the line breaks).
struct TLinePiece {
    std::string Text;
    std::string Space;
};

// Text's phrases, in order: the places between two of them are where it
// may be broken.
std::vector<TLinePiece> LinePhrases(std::string_view Text);

// The places a phrase wider than a line may be broken at: its characters,
// each with those that may not start a line after it and those that may
// not end one before it. Latin words stay whole.
std::vector<TLinePiece> LineUnits(std::string_view Phrase);

// How wide a line's text is, in the caller's units.
using TLineMeasure = std::function<int(std::string_view)>;

// Text on as few lines no wider than Width as the rules allow, the lines as
// even as they can be (the narrowest width that needs no more lines). A
// space at a break goes. A Latin word wider than Width stands alone on a
// line wider than it. Width 0 or less: one line.
std::vector<std::string> WrapLines(const std::string& Text, int Width, const TLineMeasure& Measure);

// Whether a line may start, or end, with the character, by the rules above.
bool LineStartAllowed(char32_t First);
bool LineEndAllowed(char32_t Last);
// Whether the character is hiragana, which stays with what stands before it.
bool IsHiragana(char32_t Code);
// Whether the character is of the Japanese and full-width ranges.
bool IsWide(char32_t Code);
