// Text given from outside, quoted to be shown on one line of a terminal.
#include "ShownText.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 character that starts at Bytes[At],
// or 0 when there is none there or it is a control or line-breaking one.
std::size_t PrintableUtf8Length(std::string_view Bytes, std::size_t At)
{
    // Plain char may be signed, so without the cast bytes from 0x80 up would compare as negative.
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    const unsigned char First = Byte(At);
    std::size_t Length = 0;
    char32_t Code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte characters need no overlong check
    // below.
    if (First >= 0xC2 && First <= 0xDF) {
        Length = 2;
        Code = First & 0x1Fu;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Length = 3;
        Code = First & 0x0Fu;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Length = 4;
        Code = First & 0x07u;
    } else {
        return 0;
    }
    // A character cut off at the end of Bytes is refused here, before the loop can read past it.
    if (At + Length > Bytes.size())
        return 0;
    for (std::size_t I = 1; I < Length; ++I) {
        if ((Byte(At + I) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: CE B8 gives 0x0E, then 0x0E << 6 | 0x38 = 0x3B8,
        // θ.
        Code = (Code << 6) | (Byte(At + I) & 0x3Fu);
    }
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    // These controls are well-formed UTF-8, yet a terminal may obey them; U+009B, for one, can
    // open an escape sequence.
    const bool Control = Code >= 0x80 && Code <= 0x9F;
    if (Overlong || Surrogate || Control || Code > 0x10FFFF || Code == 0x2028 || Code == 0x2029)
        return 0;
    return Length;
}

} // namespace

std::string ShownText(std::string_view Bytes)
{
    std::string Shown;
    Shown.reserve(Bytes.size());
    for (std::size_t I = 0; I < Bytes.size();) {
        const unsigned char C = static_cast<unsigned char>(Bytes[I]);
        // Doubled so that a backslash followed by n in the input differs from an escaped line
        // feed.
        if (C == '\\') {
            Shown += "\\\\";
        } else if (C == '\n') {
            Shown += "\\n";
        } else if (C == '\t') {
            Shown += "\\t";
        } else if (C == '\r') {
            Shown += "\\r";
        } else if (C >= 0x20 && C < 0x7F) {
            Shown += static_cast<char>(C);
        } else if (const std::size_t Length = C >= 0x80 ? PrintableUtf8Length(Bytes, I) : 0; Length > 0) {
            Shown.append(Bytes, I, Length);
            I += Length;
            continue;
        } else {
            char Escape[8];
            // Only one byte is escaped, and the next is then judged afresh: U+2028, bytes E2 80
            // A8, comes out as \xE2\x80\xA8.
            std::snprintf(Escape, sizeof Escape, "\\x%02X", C);
            Shown += Escape;
        }
        ++I;
    }
    return Shown;
}

std::string QuotedText(std::string_view Bytes)
{
    std::string Quoted(1, '\'');
    Quoted += ShownText(Bytes);
    Quoted += '\'';
    return Quoted;
}
