#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The language the program shows its texts in, and the texts in it. Every
// text is written in the source as its Japanese original and shown through
// Tr, which gives it in the chosen language. Japanese is the default.

// The languages the catalogue holds, Japanese first: "ja", "en", ...
std::span<const std::string_view> Languages();
// Chooses the language by its code; false, and nothing changed, for a
// language the catalogue lacks.
bool SetLanguage(std::string_view Code);
std::string_view Language();

// The language of a locale name as LANG, LC_ALL and LC_MESSAGES give it
// ("en_GB.UTF-8"): English for any English locale, Japanese otherwise.
std::string_view LanguageOfLocale(std::string_view Locale);
// The language of the process's locale: LC_ALL, then LC_MESSAGES, then LANG,
// the first that is set and not empty.
std::string_view LanguageOfEnvironment();

// Source (the Japanese text) in the chosen language; Source itself where
// the catalogue lacks it.
std::string_view Tr(std::string_view Source);
// The same for a text that reads differently in different places.
std::string_view Tr(std::string_view Context, std::string_view Source);
// Tr, with "{1}", "{2}", ... replaced by the arguments in order.
std::string TrFormat(std::string_view Source, std::initializer_list<std::string_view> Arguments);
std::string TrFormat(std::string_view Source, std::span<const std::string_view> Arguments);
