/*
 * Finds texts in the sorted catalogue by their Japanese source, in the language held in one shared
 * index. SetLanguage moves that index, and both forms of Tr read it through Lookup at each call;
 * TrFormat fills placeholders in what Tr returns. The locale functions only work out a code, which
 * takes effect once passed to SetLanguage.
 */
#include "Texts.h"

#include <algorithm>
#include <cstdlib>

#include "Catalogue.h"

namespace {

std::size_t Chosen = 0;

std::string_view Lookup(std::string_view Key, std::string_view Fallback)
{
    const std::size_t Row = kCatalogue.RowLength();
    std::size_t Low = 0;
    std::size_t High = kCatalogue.RowCount();
    // Narrows to the first row whose key is not less than Key; that may be one past the last row,
    // so the end is tested before the key is read.
    while (Low < High) {
        const std::size_t Middle = (Low + High) / 2;
        const std::string_view At = kCatalogue.Texts[Middle * Row];
        if (At < Key)
            Low = Middle + 1;
        else
            High = Middle;
    }
    if (Low == kCatalogue.RowCount() || kCatalogue.Texts[Low * Row] != Key)
        return Fallback;
    // With two languages a row takes 3 entries: row 4 with Chosen 1 reads entry 4 * 3 + 1 + 1 =
    // 14.
    const std::string_view Text = kCatalogue.Texts[Low * Row + 1 + Chosen];
    return Text.empty() ? Fallback : Text;
}

} // namespace

std::span<const std::string_view> Languages() { return kCatalogue.Languages; }

bool SetLanguage(std::string_view Code)
{
    const auto Found = std::find(kCatalogue.Languages.begin(), kCatalogue.Languages.end(), Code);
    if (Found == kCatalogue.Languages.end())
        return false;
    Chosen = static_cast<std::size_t>(Found - kCatalogue.Languages.begin());
    return true;
}

std::string_view Language() { return kCatalogue.Languages[Chosen]; }

std::string_view LanguageOfLocale(std::string_view Locale)
{
    // "en", "en_US.UTF-8", "en@quot": the language is what comes before
    // the territory, the code set and the modifier.
    const std::string_view Code = Locale.substr(0, Locale.find_first_of("_.@"));
    return Code == "en" ? "en" : "ja";
}

std::string_view LanguageOfEnvironment()
{
    for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* Value = std::getenv(Name); Value && *Value)
            return LanguageOfLocale(Value);
    return "ja";
}

std::string_view Tr(std::string_view Source) { return Lookup(Source, Source); }

std::string_view Tr(std::string_view Context, std::string_view Source)
{
    std::string Key;
    Key.reserve(Context.size() + 1 + Source.size());
    Key.append(Context).append(1, '\x04').append(Source);
    // The fallback is Source, since a view of the local Key would dangle on return.
    return Lookup(Key, Source);
}

std::string TrFormat(std::string_view Source, std::initializer_list<std::string_view> Arguments)
{
    return TrFormat(Source, std::span<const std::string_view>(Arguments.begin(), Arguments.size()));
}

std::string TrFormat(std::string_view Source, std::span<const std::string_view> Arguments)
{
    const std::string_view Pattern = Tr(Source);
    std::string Text;
    for (std::size_t I = 0; I < Pattern.size(); ++I) {
        if (Pattern[I] == '{' && I + 2 < Pattern.size() && Pattern[I + 2] == '}' && Pattern[I + 1] >= '1' &&
            Pattern[I + 1] <= '9') {
            const auto N = static_cast<std::size_t>(Pattern[I + 1] - '1');
            // A number without an argument stays in the text as written; inserted arguments are
            // not scanned again.
            if (N < Arguments.size()) {
                Text.append(Arguments[N]);
                I += 2;
                continue;
            }
        }
        Text.push_back(Pattern[I]);
    }
    return Text;
}
