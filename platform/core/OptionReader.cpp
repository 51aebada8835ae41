// The one reader of the programs' command lines.
#include "OptionReader.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "ShownText.h"

namespace {

TOptionsRead Refused(std::string Problem)
{
    TOptionsRead Read;
    Read.Action = TOptionsRead::TAction::Refuse;
    Read.Refusal = std::move(Problem);
    return Read;
}

// The options every program reads alike, ahead of its own.
struct TAsked {
    std::string_view Name;
    TOptionsRead::TAction Action;
};
constexpr TAsked kAsked[] = {
    {"-h", TOptionsRead::TAction::ShowHelp},
    {"--help", TOptionsRead::TAction::ShowHelp},
    {"--version", TOptionsRead::TAction::ShowVersion},
};

} // namespace

// The entry holds a reference to Field, so Field must outlive it. Set ignores its argument and
// refuses nothing.
TOptionEntry FlagOption(std::string_view Name, bool& Field)
{
    return {Name, {}, [&Field](std::string_view) {
                Field = true;
                return std::string();
            }};
}

TOptionEntry ChoiceOption(std::string_view Name, std::string_view Value, bool& Field, std::string_view First,
                          std::string_view Second)
{
    // The words are captured as views, so the text behind them must live as long as the entry, and
    // so must Field. With deg and rad as the words, "rad" sets true, "deg" false, and "grad"
    // leaves Field as it was.
    return {Name, Value, [=, &Field](std::string_view Given) -> std::string {
                if (Given != First && Given != Second)
                    return std::string(Name) + " " + QuotedText(Given) + ": choose " + std::string(First) +
                           " or " + std::string(Second);
                Field = Given == Second;
                return {};
            }};
}

TOptionsRead ReadOptions(std::span<const std::string_view> Arguments, std::span<const TOptionEntry> Options)
{
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string_view Argument = Arguments[I];
        // "--name=value": the value joined to the name.
        std::string_view Name = Argument;
        // Tells an empty value from none: "--lang=" passes an empty text to Set, while "--lang"
        // takes the next argument.
        std::optional<std::string_view> Joined;
        // Split at the first "=", so "--name=a=b" gives the value "a=b". After a single dash
        // nothing is split: "-h=1" is looked up whole.
        if (const std::size_t Equals = Argument.find('=');
            Argument.starts_with("--") && Equals != std::string_view::npos) {
            Name = Argument.substr(0, Equals);
            Joined = Argument.substr(Equals + 1);
        }
        const auto Named = [Name](const auto& Entry) { return Entry.Name == Name; };
        // Looked up ahead of the program's table, so an entry of the same name there is never
        // reached.
        if (const auto* Asked = std::find_if(std::begin(kAsked), std::end(kAsked), Named);
            Asked != std::end(kAsked)) {
            if (Joined)
                return Refused(std::string(Name) + " takes no value");
            TOptionsRead Read;
            Read.Action = Asked->Action;
            return Read;
        }
        const auto Option = std::find_if(Options.begin(), Options.end(), Named);
        if (Option == Options.end()) {
            if (Argument.starts_with("-") && Argument.size() > 1)
                return Refused("unknown option " + QuotedText(Argument));
            return Refused("unexpected argument " + QuotedText(Argument));
        }
        std::string_view Value;
        if (Option->Value.empty()) {
            if (Joined)
                return Refused(std::string(Name) + " takes no value");
        } else if (Joined) {
            Value = *Joined;
        } else if (I + 1 < Arguments.size()) {
            Value = Arguments[++I];
        } else {
            return Refused(std::string(Name) + " needs a value: " + std::string(Option->Value));
        }
        // Options are set as they are read: when a later argument is refused, the fields set
        // before it keep their new values.
        if (std::string Problem = Option->Set(Value); !Problem.empty())
            return Refused(std::move(Problem));
    }
    return {};
}
