#pragma once

#include <span>
#include <string_view>

// The program's texts in every language it speaks, written at build time
// from the gettext files po/*.po (i18n/make_catalogue.py): a row for each
// text the program's sources hand to the catalogue, as xgettext finds them
// (i18n/ProgramTexts.cmake). Nothing is looked up at run time.
struct TCatalogue {
    // Language codes, the source language ("ja") first.
    std::span<const std::string_view> Languages;
    // Rows sorted by key: the key (the Japanese text, after its context and
    // "\x04" where it has one), then the text in each language, empty where
    // the language lacks it.
    std::span<const std::string_view> Texts;

    std::size_t RowLength() const { return Languages.size() + 1; }
    std::size_t RowCount() const { return Texts.size() / RowLength(); }
};

extern const TCatalogue kCatalogue;
