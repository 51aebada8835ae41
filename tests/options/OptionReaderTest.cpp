// The one reader of options, given each program's own table: both programs
// take -h, --help and --version alike, refuse a value given to a flag, say a
// missing value and an unknown option in the same words, and quote what was
// given the same way, an empty argument visibly.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ExportOptions.h"
#include "OptionReader.h"

namespace {

using TAction = TOptionsRead::TAction;

// A program's table of options, read by the one reader.
struct TProgram {
    const char* Name;
    std::function<TOptionsRead(const std::vector<std::string_view>&)> Read;
};

const TProgram kPrograms[] = {
    {"torumika",
     [](const std::vector<std::string_view>& Args) {
         TOptions Options;
         return ReadOptions(Args, DesktopOptions(Options));
     }},
    {"torumika-export",
     [](const std::vector<std::string_view>& Args) {
         TExportOptions Options;
         return ReadOptions(Args, ExportOptionTable(Options));
     }},
};

struct TCase {
    const char* Name;
    std::vector<std::string_view> Args;
    TAction Action;
    // What both programs say; the exporter's own words where they differ
    // because of an option only the exporter has.
    const char* Refusal = "";
    const char* ExportRefusal = nullptr;
};

const TCase kCases[] = {
    {"NoArguments", {}, TAction::Run},
    {"ShortHelp", {"-h"}, TAction::ShowHelp},
    {"Help", {"--help"}, TAction::ShowHelp},
    {"Version", {"--version"}, TAction::ShowVersion},
    {"HelpEndsTheReading", {"--labels", "-h", "--no-such"}, TAction::ShowHelp},
    {"VersionBeforeHelp", {"--version", "--help"}, TAction::ShowVersion},
    {"RefusalBeforeHelp", {"--no-such", "--help"}, TAction::Refuse, "unknown option '--no-such'"},
    {"VersionWithAValue", {"--version=1"}, TAction::Refuse, "--version takes no value"},
    {"HelpWithAValue", {"--help=x"}, TAction::Refuse, "--help takes no value"},
    {"HelpWithAnEmptyValue", {"--help="}, TAction::Refuse, "--help takes no value"},
    {"FlagWithAValue", {"--labels=1"}, TAction::Refuse, "--labels takes no value"},
    {"Flag", {"--labels"}, TAction::Run},
    {"MissingValue", {"--labels", "--lang"}, TAction::Refuse, "--lang needs a value: en|ja"},
    {"ValueAfterTheOption", {"--lang", "en"}, TAction::Run},
    {"ValueAfterAnEqualSign", {"--lang=ja"}, TAction::Run},
    {"WrongValue", {"--lang", "fr"}, TAction::Refuse, "--lang 'fr': choose en or ja"},
    {"EmptyValue", {"--lang="}, TAction::Refuse, "--lang '': choose en or ja"},
    {"ValueThatLooksLikeAnOption",
     {"--lang", "--labels"},
     TAction::Refuse,
     "--lang '--labels': choose en or ja"},
    {"ValueWithAnEscape",
     {"--lang", "\033]0;x\007"},
     TAction::Refuse,
     "--lang '\\x1B]0;x\\x07': choose en or ja"},
    {"EmptyArgument", {"--labels", ""}, TAction::Refuse, "unexpected argument ''"},
    {"StrayArgument", {"a.png"}, TAction::Refuse, "unexpected argument 'a.png'"},
    {"LoneDash", {"-"}, TAction::Refuse, "unexpected argument '-'"},
    {"UnknownOption", {"--colour", "red"}, TAction::Refuse, "unknown option '--colour'"},
    {"UnknownOptionWithAValue", {"--colour=red"}, TAction::Refuse, "unknown option '--colour=red'"},
    {"UnknownShortOption", {"-x"}, TAction::Refuse, "unknown option '-x'"},
    {"UnknownOptionNotUtf8", {"--\xFF\n"}, TAction::Refuse, "unknown option '--\\xFF\\n'"},
    {"ThetaWithAnExponent",
     {"--theta", "1e2"},
     TAction::Refuse,
     "unknown option '--theta'",
     "--theta '1e2': give degrees from -720 to 720 as a decimal number (e.g. 45.5, -30, 390), or a "
     "fraction of pi from -4pi to 4pi (e.g. 2pi/3, -pi/6, 13pi/6)"},
};

class OptionReader : public ::testing::TestWithParam<TCase> {};

TEST_P(OptionReader, ReadsBothProgramsTablesAlike)
{
    const TCase& Case = GetParam();
    for (const TProgram& Program : kPrograms) {
        SCOPED_TRACE(Program.Name);
        const TOptionsRead Read = Program.Read(Case.Args);
        EXPECT_EQ(Read.Action, Case.Action) << Read.Refusal;
        const bool Export = std::string_view(Program.Name) == "torumika-export";
        EXPECT_EQ(Read.Refusal, Export && Case.ExportRefusal ? Case.ExportRefusal : Case.Refusal);
    }
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(Cases, OptionReader, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

// The desktop program's options reach the window's: flags and the language,
// joined to the option or after it.
TEST(DesktopOptions, SetWhatTheyName)
{
    TOptions Options;
    const std::vector<std::string_view> Args{"--fullscreen", "--lang=en", "--large-labels", "--labels"};
    ASSERT_EQ(ReadOptions(Args, DesktopOptions(Options)).Action, TAction::Run);
    EXPECT_TRUE(Options.Labels && Options.LargeLabels && Options.FullScreen);
    EXPECT_EQ(Options.Language, "en");
}

// Every option either program takes is one of its table, once.
TEST(OptionTables, NameEachOptionOnce)
{
    TOptions Desktop;
    TExportOptions Export;
    for (const std::vector<TOptionEntry>& Table : {DesktopOptions(Desktop), ExportOptionTable(Export)})
        for (std::size_t I = 0; I < Table.size(); ++I) {
            SCOPED_TRACE(Table[I].Name);
            EXPECT_TRUE(Table[I].Name.starts_with("--"));
            EXPECT_NE(Table[I].Name, "--help");
            EXPECT_NE(Table[I].Name, "--version");
            for (std::size_t J = I + 1; J < Table.size(); ++J)
                EXPECT_NE(Table[I].Name, Table[J].Name);
        }
}

} // namespace
