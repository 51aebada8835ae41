// The installed program's command line, with no display at all: the help,
// the version and every refusal are said without one, a refusal on one line
// that shows what was given readably, and the help lists the options of the
// manual page in its words.

#include <algorithm>
#include <utility>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr int kExitMs = 20000;

// The options in one line, as every refusal ends.
const QString kUsageHint = QStringLiteral(" (usage: torumika [--labels] [--large-labels] [--fullscreen] "
                                          "[--angle deg|rad] [--sound] [--lang en|ja] | --help | --version)");

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the program with no display to reach (no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM). Each argument is written with
// printf's %b escapes (\n, \033, \377), so that any bytes can be given.
TRun RunWithoutDisplay(const QStringList& EscapedArguments)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Environment.remove(QString::fromLatin1(Name));
    const QString Script = QStringLiteral(
        "program=$1; shift; count=$#; while [ $count -gt 0 ]; do "
        "value=$(printf '%bx' \"$1\"); set -- \"$@\" \"${value%x}\"; shift; count=$((count - 1)); done; "
        "exec \"$program\" \"$@\"");
    QProcess Program;
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), Script, QStringLiteral("sh"),
                                                         QStringLiteral(TORUMIKA_PROGRAM)} +
                                                 EscapedArguments);
    TRun Run;
    if (!Program.waitForFinished(kExitMs) || Program.exitStatus() != QProcess::NormalExit)
        return Run;
    Run.ExitCode = Program.exitCode();
    Run.Out = QString::fromUtf8(Program.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Program.readAllStandardError());
    return Run;
}

// Words as a reader sees them: any run of spaces and line ends is one space.
QString Simplified(const QString& Text) { return Text.simplified(); }

// The usage's options and what it says of each, in its order.
std::vector<std::pair<QString, QString>> UsageOptions(const QString& Usage)
{
    std::vector<std::pair<QString, QString>> Options;
    // "-h, --help" is the entry of --help.
    const QRegularExpression Entry(QStringLiteral("^  (?:-[a-z], )?(--[a-z-]+)(?: [a-z|]+)? +(.*)$"));
    for (const QString& Line : Usage.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch Match = Entry.match(Line); Match.hasMatch())
            Options.emplace_back(Match.captured(1), Match.captured(2));
        else if (Line.startsWith(QStringLiteral("    ")) && !Options.empty())
            Options.back().second += QLatin1Char(' ') + Line;
    }
    for (auto& Option : Options)
        Option.second = Simplified(Option.second);
    return Options;
}

// The manual page's options and the text of each entry, its markup taken
// away, in its order.
std::vector<std::pair<QString, QString>> ManualOptions(const QString& Page)
{
    std::vector<std::pair<QString, QString>> Options;
    const qsizetype Start = Page.indexOf(QStringLiteral("\n.SH OPTIONS\n"));
    const qsizetype End = Page.indexOf(QStringLiteral("\n.SH "), Start + 1);
    if (Start < 0 || End < 0)
        return Options;
    const QStringList Lines = Page.mid(Start, End - Start).split(QLatin1Char('\n'));
    const QRegularExpression Tag(QStringLiteral("^\\.BR? (?:\\\\-[a-z] \", \" )?(\\\\-\\\\-[a-z\\\\-]+)"));
    bool InEntry = false;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        QString Line = Lines[I];
        if (Line == QStringLiteral(".TP") && I + 1 < Lines.size()) {
            const QRegularExpressionMatch Match = Tag.match(Lines[++I]);
            InEntry = Match.hasMatch();
            if (InEntry)
                Options.emplace_back(Match.captured(1).remove(QLatin1Char('\\')), QString());
            continue;
        }
        if (Line.startsWith(QStringLiteral(".PP")) || Line.startsWith(QStringLiteral(".SH")))
            InEntry = false;
        if (!InEntry)
            continue;
        if (Line.startsWith(QStringLiteral(".B ")) || Line.startsWith(QStringLiteral(".BR ")))
            Line = Line.section(QLatin1Char(' '), 1).remove(QLatin1Char('"'));
        Options.back().second += QLatin1Char(' ') + Line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    }
    for (auto& Option : Options)
        Option.second = Simplified(Option.second);
    return Options;
}

// --help and --version print and end with 0 without a display, wherever they
// stand before anything the program refuses.
TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    const struct {
        QStringList Args;
        const char* Starts;
    } Cases[] = {
        {{"--help"},
         "usage: torumika [--labels] [--large-labels] [--fullscreen] [--angle deg|rad] [--sound] [--lang "
         "en|ja]\n"},
        {{"-h"},
         "usage: torumika [--labels] [--large-labels] [--fullscreen] [--angle deg|rad] [--sound] [--lang "
         "en|ja]\n"},
        {{"--lang=ja", "-h", "--x"}, "usage: torumika "},
        {{"--labels", "--lang", "en", "--help", "--no-such"}, "usage: torumika "},
        {{"--version"}, "torumika " TORUMIKA_VERSION "\n"},
        {{"--fullscreen", "--version", "--help"}, "torumika " TORUMIKA_VERSION "\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args.join(QLatin1Char(' ')).toStdString());
        const TRun Run = RunWithoutDisplay(Case.Args);
        EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
        EXPECT_TRUE(Run.Out.startsWith(QString::fromUtf8(Case.Starts))) << Run.Out.toStdString();
        EXPECT_EQ(Run.Err.toStdString(), "");
    }
    EXPECT_EQ(RunWithoutDisplay({QStringLiteral("--version")}).Out.toStdString(),
              "torumika " TORUMIKA_VERSION "\n");
}

// The help lists the manual page's options, in its order, each with the
// words the manual page begins its entry with.
TEST(CommandLine, TheHelpListsTheManualPagesOptionsInItsWords)
{
    QFile PageFile(QStringLiteral(TORUMIKA_MANUAL_PAGE));
    ASSERT_TRUE(PageFile.open(QIODevice::ReadOnly)) << TORUMIKA_MANUAL_PAGE;
    const QString Page = QString::fromUtf8(PageFile.readAll());
    const auto Manual = ManualOptions(Page);
    const auto Usage = UsageOptions(RunWithoutDisplay({QStringLiteral("--help")}).Out);
    ASSERT_FALSE(Usage.empty());
    ASSERT_EQ(Usage.size(), Manual.size());
    for (std::size_t I = 0; I < Usage.size(); ++I) {
        SCOPED_TRACE(Usage[I].first.toStdString());
        EXPECT_EQ(Usage[I].first, Manual[I].first);
        EXPECT_TRUE(Manual[I].second.startsWith(Usage[I].second))
            << "help: " << Usage[I].second.toStdString() << "\nmanual: " << Manual[I].second.toStdString();
    }
    EXPECT_TRUE(
        RunWithoutDisplay({QStringLiteral("--help")}).Out.contains(QStringLiteral("\n  -h, --help ")));
    EXPECT_TRUE(Page.contains(QStringLiteral(".BR \\-h \", \" \\-\\-help\n")));
    for (const char* Option : {"--labels", "--large-labels", "--fullscreen", "--lang", "--help", "--version"})
        EXPECT_TRUE(std::any_of(Usage.begin(), Usage.end(), [Option](const auto& Entry) {
            return Entry.first == QLatin1String(Option);
        })) << Option;
}

// The help, the manual page and the README tell alike how θ is set by
// hand: every key of the slider and what it moves by, the click on its
// track, P dragged, Esc, and 大きく's effect.
TEST(CommandLine, TheHelpTheManualAndTheReadmeTellThetaByHand)
{
    const auto Read = [](const char* Path) {
        QFile File(QString::fromUtf8(Path));
        EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path;
        return QString::fromUtf8(File.readAll());
    };
    // The manual page's special characters as the terminal shows them.
    QString Manual = Read(TORUMIKA_MANUAL_PAGE);
    for (const auto& [Escape, Shown] : {std::pair{"\\(<-", "←"},
                                        {"\\(->", "→"},
                                        {"\\(ua", "↑"},
                                        {"\\(da", "↓"},
                                        {"\\(de", "°"},
                                        {"\\(*h", "θ"}})
        Manual.replace(QString::fromUtf8(Escape), QString::fromUtf8(Shown));
    const struct {
        const char* Name;
        QString Text;
    } Texts[] = {
        {"help", RunWithoutDisplay({QStringLiteral("--help")}).Out},
        {"manual", Manual},
        {"README", Read(TORUMIKA_README)},
    };
    for (const auto& [Name, Text] : Texts)
        for (const char* Term :
             {"←", "→", "↑", "↓", "Shift", "Page Up", "Page Down", "Home", "End", "4°", "1°", "30°", "45°",
              "360°", "track", "dragged", "Esc", "大きく", "twice their size"}) {
            SCOPED_TRACE(Name);
            EXPECT_TRUE(Simplified(Text).contains(QString::fromUtf8(Term))) << Term;
        }
}

// What the program refuses is said on one line ending with the options,
// exit code 2, without a display; an argument in it is shown as the
// exporter shows names: control characters, escapes and bytes that are not
// UTF-8 escaped, a backslash doubled, other text as it is.
TEST(CommandLine, RefusesOnOneLineShowingWhatWasGivenReadably)
{
    const struct {
        const char* Name;
        QStringList Args;
        const char* Said;
    } Cases[] = {
        {"Newline", {"--la\\nbels"}, "unknown option '--la\\nbels'"},
        {"TerminalEscape", {"--\\033[2J\\033[31mred"}, "unknown option '--\\x1B[2J\\x1B[31mred'"},
        {"TabAndReturn", {"-\\t-\\r"}, "unknown option '-\\t-\\r'"},
        {"NotUtf8", {"--\\0377\\0376"}, "unknown option '--\\xFF\\xFE'"},
        {"Backslash", {"a\\\\b"}, "unexpected argument 'a\\\\b'"},
        {"Empty", {"--labels", ""}, "unexpected argument ''"},
        {"Japanese", {"--ラベル"}, "unknown option '--ラベル'"},
        {"ToolkitOption", {"-platform", "offscreen"}, "unknown option '-platform'"},
        {"LanguageWithNewline", {"--lang", "e\\nn"}, "--lang 'e\\nn': choose en or ja"},
        {"LanguageJoinedWithEscape", {"--lang=\\033]0;x\\007"}, "--lang '\\x1B]0;x\\x07': choose en or ja"},
        {"EmptyLanguage", {"--lang="}, "--lang '': choose en or ja"},
        {"AngleInGrads", {"--angle", "grad"}, "--angle 'grad': choose deg or rad"},
        {"AngleInCapitals", {"--angle=RAD"}, "--angle 'RAD': choose deg or rad"},
        {"NoLanguage", {"--labels", "--lang"}, "--lang needs a value: en|ja"},
        {"FlagWithAValue", {"--labels=1"}, "--labels takes no value"},
        {"VersionWithAValue", {"--version=1"}, "--version takes no value"},
        {"HelpWithAValue", {"--help=x"}, "--help takes no value"},
        {"AfterGoodOptions", {"--labels", "--large-labels", "--fullscreen", "--x"}, "unknown option '--x'"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TRun Run = RunWithoutDisplay(Case.Args);
        EXPECT_EQ(Run.ExitCode, 2);
        EXPECT_EQ(Run.Out.toStdString(), "");
        EXPECT_EQ(Run.Err.toStdString(), (QStringLiteral("torumika: ") + QString::fromUtf8(Case.Said) +
                                          kUsageHint + QLatin1Char('\n'))
                                             .toStdString());
    }
}

} // namespace
