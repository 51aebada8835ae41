/*
 * Finds a character's glyph by binary search, so the table must stay sorted by Code.
 */
#include "Glyphs.h"

#include <algorithm>

const TGlyph& TGlyphFace::Find(char32_t Code) const
{
    const TGlyph* End = Glyphs + GlyphCount;
    const auto Lookup = [&](char32_t Wanted) {
        const TGlyph* Found =
            std::lower_bound(Glyphs, End, Wanted, [](const TGlyph& G, char32_t C) { return G.Code < C; });
        return Found != End && Found->Code == Wanted ? Found : nullptr;
    };
    if (const TGlyph* Glyph = Lookup(Code))
        return *Glyph;
    // The table must therefore hold a glyph for Replacement itself.
    return *Lookup(Replacement);
}
