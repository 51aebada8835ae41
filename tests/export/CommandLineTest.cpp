// The program as a user meets it: what it accepts, how it refuses, and that
// an output appears whole or not at all.

#include <cmath>
#include <csignal>
#include <numbers>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "ExportSupport.h"

namespace {

// Exit status 1 means the command line was accepted but an output could not be made; 2 means the
// command line itself was refused. The tests keep the two apart, so a refusal that ends with 1
// fails here even when its message is right.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One command line that must be refused. Name becomes part of the test's name, so it has to be
// unique in the list and made of letters, digits or underscores.
struct TUsageCase {
    const char* Name;
    QStringList Args;
    // Only a part of the first error line, so a case pins the words that matter, such as ".mp4",
    // and leaves the rest of the wording open.
    const char* Problem;
};

class UsageErrorTest : public ::testing::TestWithParam<TUsageCase> {};

// Runs the real program in a fresh, empty folder. The relative paths in Args land there, so
// whatever the folder holds afterwards was left by the program.
TEST_P(UsageErrorTest, NamesTheProblemPointsToTheHelpAndWritesNothing)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const TProgramRun Run = RunProgram(GetParam().Args, Folder.path());
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitUsage);
    // The problem on one line and where to read more, not the whole usage.
    const QStringList Lines = Run.Err.split('\n', Qt::SkipEmptyParts);
    // Has to be an ASSERT, because Lines[0] and Lines[1] are read below and a shorter list would
    // be indexed past its end. SkipEmptyParts drops the empty part after the last newline, which
    // would otherwise count as a third line.
    ASSERT_EQ(Lines.size(), 2) << Run.Err.toStdString();
    EXPECT_TRUE(Lines[0].startsWith("torumika-export: ")) << Lines[0].toStdString();
    EXPECT_TRUE(Lines[0].contains(QString::fromUtf8(GetParam().Problem))) << Lines[0].toStdString();
    EXPECT_EQ(Lines[1], "Try 'torumika-export --help' for the options.");
    // Nearly all cases also name an output such as a.png, so an empty folder shows that the
    // refusal came before anything was written. FilesIn lists names that begin with a dot too, as
    // the interrupted export below relies on, so a temporary file would show up.
    EXPECT_EQ(FilesIn(Folder.path()), QStringList());
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TUsageCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Several cases sit just outside a limit whose inside is tested in AcceptedOptionsTest: 721
// degrees against 720, or 9pi/2, which is 810 degrees, against 4pi. Others break a rule only in
// combination: 5000x9 is a fine size, but at zoom 4 its width is 20000, over 16384; 60 frames a
// second is refused for a GIF while 120 passes for a video. In EscapeInAValue the raw escape byte
// must come back as the visible characters \x1B, so that an argument cannot steer the terminal it
// is printed on.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        TUsageCase{"UnknownOption", {"--colour", "red", "--png", "a.png"}, "unknown option '--colour'"},
        TUsageCase{"StepBeyondTheLesson", {"--steps", "7", "--png", "a.png"}, "--steps '7'"},
        TUsageCase{"NoStep", {"--steps", "0", "--png", "a.png"}, "--steps '0'"},
        TUsageCase{"EmptySide", {"--size", "0x5", "--png", "a.png"}, "--size '0x5'"},
        TUsageCase{"SizeWithoutHeight", {"--size", "640x", "--png", "a.png"}, "--size '640x'"},
        TUsageCase{"SizeBeyondTheLimit", {"--size", "100000x100000", "--png", "a.png"}, "at most 16384"},
        TUsageCase{"NoFrames", {"--fps", "0", "--gif", "a.gif"}, "--fps '0'"},
        TUsageCase{"GifFasterThanItCanShow", {"--fps", "60", "--gif", "a.gif"}, "GIF"},
        TUsageCase{"NegativeRepaint", {"--repaint-ms", "-1", "--png", "a.png"}, "--repaint-ms '-1'"},
        TUsageCase{"NeitherSinNorCos", {"--choice", "tan", "--png", "a.png"}, "--choice 'tan'"},
        TUsageCase{"VideoOfUnknownKind", {"--video", "a.avi"}, ".mp4"},
        TUsageCase{"MissingValue", {"--png"}, "--png needs a value"},
        TUsageCase{"StrayArgument", {"a.png"}, "unexpected argument 'a.png'"},
        TUsageCase{"NoOutput", {"--steps", "2"}, "no output asked for"},
        TUsageCase{"NoZoom", {"--zoom", "0", "--png", "a.png"}, "--zoom '0'"},
        TUsageCase{"ZoomBeyondFour", {"--zoom", "5", "--png", "a.png"}, "--zoom '5'"},
        TUsageCase{"ZoomOfAFraction", {"--zoom", "1.5", "--png", "a.png"}, "--zoom '1.5'"},
        TUsageCase{"ZoomedBeyondTheLimit", {"--size", "5000x9", "--zoom", "4", "--png", "a.png"}, "--zoom 4"},
        TUsageCase{"NegativeHold", {"--hold", "-1", "--gif", "a.gif"}, "--hold '-1'"},
        TUsageCase{"HoldBeyondHalfAMinute", {"--hold", "31", "--gif", "a.gif"}, "--hold '31'"},
        TUsageCase{"HoldInWords", {"--hold", "long", "--gif", "a.gif"}, "--hold 'long'"},
        TUsageCase{"AngleInGrads", {"--angle", "grad", "--png", "a.png"}, "--angle 'grad'"},
        TUsageCase{"SpeedOfAThird", {"--speed", "1/3", "--gif", "a.gif"}, "--speed '1/3'"},
        TUsageCase{"SpeedFaster", {"--speed", "2", "--gif", "a.gif"}, "--speed '2'"},
        TUsageCase{"SpeedAsAFraction", {"--speed", "0.5", "--gif", "a.gif"}, "--speed '0.5'"},
        TUsageCase{"LabelsWithAValue", {"--labels=yes", "--png", "a.png"}, "--labels takes no value"},
        TUsageCase{"ThetaBeyondTwoTurns",
                   {"--theta", "721", "--png", "a.png"},
                   "--theta '721': give degrees from -720 to 720 as a decimal number"},
        TUsageCase{"ThetaBelowTwoTurns", {"--theta", "-720.5", "--png", "a.png"}, "--theta '-720.5'"},
        TUsageCase{"ThetaBeyondFourPi", {"--theta", "9pi/2", "--png", "a.png"}, "--theta '9pi/2'"},
        TUsageCase{"ThetaBelowFourPi", {"--theta", "-13pi/3", "--png", "a.png"}, "--theta '-13pi/3'"},
        TUsageCase{"ThetaOfAMinusAlone", {"--theta", "-", "--png", "a.png"}, "--theta '-'"},
        TUsageCase{"ThetaOverZero", {"--theta", "pi/0", "--png", "a.png"}, "--theta 'pi/0'"},
        TUsageCase{"ThetaInWords", {"--theta", "right", "--png", "a.png"}, "--theta 'right'"},
        TUsageCase{"ThetaWithAnExponent", {"--theta", "1e2", "--png", "a.png"}, "--theta '1e2'"},
        TUsageCase{"ThetaOfInfinity", {"--theta=inf", "--png", "a.png"}, "--theta 'inf'"},
        TUsageCase{"LevelAboveOne",
                   {"--level", "1.5", "--png", "a.png"},
                   "--level '1.5': give a level from -1 to 1"},
        TUsageCase{"LevelBelowMinusOne", {"--level", "-3/2", "--png", "a.png"}, "--level '-3/2'"},
        TUsageCase{"LevelOfAnotherRoot", {"--level", "sqrt5/2", "--png", "a.png"}, "--level 'sqrt5/2'"},
        TUsageCase{"LevelInWords", {"--level=half", "--png", "a.png"}, "--level 'half'"},
        TUsageCase{"LevelWithAnExponent", {"--level", "5e-1", "--png", "a.png"}, "--level '5e-1'"},
        TUsageCase{"LevelOverZero", {"--level", "1/0", "--png", "a.png"}, "--level '1/0'"},
        TUsageCase{"LevelMissing", {"--png", "a.png", "--level"}, "--level"},
        TUsageCase{"BothWithAValue", {"--both=1", "--png", "a.png"}, "--both"},
        TUsageCase{
            "BothBeforeStepFour", {"--both", "--steps", "3", "--png", "a.png"}, "--both: the other curve"},
        TUsageCase{"HoldWithAnExponent", {"--hold", "1e1", "--gif", "a.gif"}, "--hold '1e1'"},
        TUsageCase{"EmptyArgument", {"--png", "a.png", ""}, "unexpected argument ''"},
        TUsageCase{"EmptyChoice", {"--choice=", "--png", "a.png"}, "--choice '': choose sin or cos"},
        TUsageCase{"VersionWithAValue", {"--version=1", "--png", "a.png"}, "--version takes no value"},
        TUsageCase{"HelpWithAValue", {"--help=x"}, "--help takes no value"},
        TUsageCase{"EscapeInAValue", {"--steps", "\033[2J", "--png", "a.png"}, "--steps '\\x1B[2J'"}),
    [](const ::testing::TestParamInfo<TUsageCase>& Info) { return Info.param.Name; });

// One command line that is well formed but asks for an output that cannot be written, so it must
// get past the usage checks and end with kExitFailed.
struct TWriteFailureCase {
    const char* Name;
    QStringList Args;
    const char* Problem;
};

class WriteFailureTest : public ::testing::TestWithParam<TWriteFailureCase> {};

// A folder "taken" holds a file of its own, so that it must not be replaced.
TEST_P(WriteFailureTest, NamesTheFileAndTheReasonAndWritesNothing)
{
    // Each case gets its own folder with the same starting contents, so the cases do not depend on
    // their order.
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    ASSERT_TRUE(QDir(Folder.path()).mkdir("taken"));
    // This file makes "taken" a folder of other files, which is the reason the --frames case must
    // be refused. For the --pdf case the folder itself is what stands in the way.
    QFile Notes(Folder.filePath("taken/notes.txt"));
    ASSERT_TRUE(Notes.open(QIODevice::WriteOnly));
    Notes.write("mine");
    Notes.close();

    const TProgramRun Run = RunProgram(GetParam().Args, Folder.path());
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_TRUE(Run.Err.contains(QString::fromUtf8(GetParam().Problem))) << Run.Err.toStdString();
    // One line only: a write failure has no pointer to the help, unlike a usage error with its two
    // lines.
    EXPECT_EQ(Run.Err.count('\n'), 1) << Run.Err.toStdString();
    // In OneOfSeveral a.png and a.gif could have been written, yet they must be missing as well:
    // one bad output holds back all of them.
    EXPECT_EQ(FilesIn(Folder.path()), QStringList{"taken"});
    // Neither frames nor a timeline may have been added beside the file that was there before.
    EXPECT_EQ(FilesIn(Folder.filePath("taken")), QStringList{"notes.txt"});
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TWriteFailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The expected text gives the path as it was typed, "missing/a.png" and not an absolute one,
// followed by the start of the reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailureTest,
    ::testing::Values(
        TWriteFailureCase{
            "MissingFolder", {"--png", "missing/a.png"}, "cannot write missing/a.png: No such file"},
        TWriteFailureCase{"FolderInTheWay", {"--pdf", "taken"}, "cannot write taken: it is a folder"},
        TWriteFailureCase{"FramesIntoAFolderOfOtherFiles",
                          {"--frames", "taken", "--steps", "1"},
                          "cannot write taken: the folder holds other files"},
        // The one that cannot be written keeps the others from being written.
        TWriteFailureCase{"OneOfSeveral",
                          {"--png", "a.png", "--gif", "a.gif", "--pdf", "missing/a.pdf"},
                          "cannot write missing/a.pdf"}),
    [](const ::testing::TestParamInfo<TWriteFailureCase>& Info) { return Info.param.Name; });

// Asks for all five kinds of output in one run, which also shows that they do not get in each
// other's way. Standard error is captured by RunProgram, so the program does not see a terminal
// there.
TEST(CommandLine, WritesEveryOutputAskedForQuietlyWhenStandardErrorIsNoTerminal)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const TProgramRun Run =
        RunProgram({"--choice=cos", "--steps", "2", "--size", "300x200", "--png", "a.png", "--gif", "a.gif",
                    "--video", "a.mp4", "--frames", "f", "--pdf", "a.pdf"},
                   Folder.path());
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, 0);
    // No progress bar: it would redraw itself with carriage returns.
    EXPECT_FALSE(Run.Err.contains('\r')) << Run.Err.toStdString();
    // Checked besides the carriage return, since progress printed line by line would pass the
    // check above.
    EXPECT_FALSE(Run.Err.contains("step 1 of 2")) << Run.Err.toStdString();
    // The lists are compared entry by entry, so the expected names have to stand in sorted order.
    EXPECT_EQ(FilesIn(Folder.path()), (QStringList{"a.gif", "a.mp4", "a.pdf", "a.png", "f"}));
    EXPECT_EQ(ReadPicture(Folder.filePath("a.png")).size(), QSize(300, 200));
}

// Exports twice into the same folder, first two steps and then one. The second export has fewer
// frames, so merely overwriting files of the same name would leave old frames behind, and this
// test would find them.
TEST(CommandLine, ReplacesTheFramesOfAnEarlierExportWhole)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QStringList Small{"--size", "120x90", "--frames", "f"};
    ASSERT_EQ(RunProgram(QStringList{"--steps", "2"} + Small, Folder.path()).ExitCode, 0);
    // More than three entries means at least three frames beside timeline.csv. Without old frames
    // to remove, the check after the second run would prove nothing.
    ASSERT_GT(FilesIn(Folder.filePath("f")).size(), 3);
    ASSERT_EQ(RunProgram(QStringList{"--steps", "1"} + Small, Folder.path()).ExitCode, 0);
    // Step 1 forces no repaint, so its only frame is the window's own paint after the step.
    EXPECT_EQ(FilesIn(Folder.filePath("f")), (QStringList{"frame-00001.png", "timeline.csv"}));
    // The earlier folder must not survive under another name, nor a temporary one beside it.
    EXPECT_EQ(FilesIn(Folder.path()), QStringList{"f"});
}

// Puts an old file where the output should go, waits until the export is visibly at work, ends it
// with SIGTERM and then looks at what is left. The signal has to arrive in the middle of the
// writing, or there would be nothing to clean up.
TEST(CommandLine, InterruptedExportLeavesTheOldFileAndNoLitter)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QFile Old(Folder.filePath("a.png"));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("the old picture");
    Old.close();

    // Every repaint written as a picture makes the run long enough to stop.
    QProcess Process;
    // QProcess is used directly here, because the test must watch the folder and send a signal
    // while the program is still running.
    Process.setWorkingDirectory(Folder.path());
    Process.start(ProgramPath(), {"--png", "a.png", "--frames", "f"});
    ASSERT_TRUE(Process.waitForStarted());
    QElapsedTimer Waited;
    Waited.start();
    // True once the hidden folder ".f.part-…", in which the frames are gathered before they appear
    // as "f", holds more than ten entries. A change to that prefix in the program has to be made
    // here too, or the test waits in vain.
    const auto Working = [&] {
        for (const QString& Name : FilesIn(Folder.path()))
            if (Name.startsWith(".f.part-") && FilesIn(Folder.filePath(Name)).size() > 10)
                return true;
        return false;
    };
    // Looks every 20 ms and gives up after a minute, so an export that hangs at the start fails
    // the test instead of blocking it.
    while (!Working() && Waited.elapsed() < 60000 && Process.state() == QProcess::Running)
        QThread::msleep(20);
    // Asked again because the loop also ends at the time limit or when the program stops, and then
    // there is no half-done export to interrupt.
    ASSERT_TRUE(Working()) << "the export never got going";
    ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
    // The exit status and the folder may be looked at only once the program has gone, since it
    // does its tidying after the signal.
    ASSERT_TRUE(Process.waitForFinished(60000));

    // QProcess reports a death by signal as CrashExit. A handler that tidied up and then called
    // exit would give NormalExit and fail here, so after the tidying the signal still has to end
    // the program.
    EXPECT_EQ(Process.exitStatus(), QProcess::CrashExit) << "it ended as the signal would end it";
    // Neither "f" nor its hidden part folder may remain, nor a temporary file for the picture.
    EXPECT_EQ(FilesIn(Folder.path()), QStringList{"a.png"});
    // The name alone would not show that the file was emptied or replaced, so its content is read
    // back as well.
    ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
    EXPECT_EQ(Old.readAll(), "the old picture");
}

// Asked for its version, the program says it and ends: before any other
// argument, and with no display to reach.
TEST(CommandLine, VersionIsPrintedWithoutADisplay)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    // The --png after --version is there to show that it is not acted on: no a.png may appear.
    TRawRun Setup{{"--version", "--png", "a.png"}, Folder.path().toStdString()};
    // Selects the X11 platform with a display number at which no server is expected. Creating a Qt
    // GUI application would end the program there, so the version has to be printed before that
    // happens.
    Setup.Environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4917"}};
    const TProgramRun Run = RunRaw(Setup);
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, 0);
    // The version macro must expand to a string literal, as it is joined to its neighbours when
    // compiled. The whole output is compared, so an extra line would fail.
    EXPECT_EQ(Run.Out, QStringLiteral("torumika-export " TORUMIKA_PROJECT_VERSION "\n"));
    EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
    EXPECT_EQ(FilesIn(Folder.path()), QStringList());
}

// The options a text names, as they are typed ("--png", "-h"), sorted.
QStringList OptionsIn(const QString& Text)
{
    // The look-behind refuses a dash that follows a letter, digit or dash, so "--repaint-ms" is
    // found once and whole, and its "-ms" is not taken for an option. A letter must follow the
    // dashes, which keeps out values such as "-1".
    static const QRegularExpression Option(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    QStringList Found;
    for (const QRegularExpressionMatch& Match : Option.globalMatch(Text))
        if (!Found.contains(Match.captured(1)))
            Found.append(Match.captured(1));
    // Sorted and without repeats, so the two texts may name the options in a different order or
    // more than once.
    Found.sort();
    return Found;
}

// The usage and the manual page list the same options.
TEST(CommandLine, UsageListsEveryOptionOfTheManual)
{
    // The macro gives the path of the manual page as a string literal, set by the build.
    QFile Manual(QStringLiteral(TORUMIKA_EXPORT_MANUAL));
    ASSERT_TRUE(Manual.open(QIODevice::ReadOnly | QIODevice::Text));
    // Each option's entry is the line after a .TP in the OPTIONS section.
    QString Listed;
    // Two flags carry the reading from line to line: InOptions says that the current section is
    // OPTIONS, Heading that the line before was ".TP". Only a line for which both hold is
    // collected, so options mentioned in the descriptions do not count.
    bool InOptions = false;
    bool Heading = false;
    for (const QString& Line : QString::fromUtf8(Manual.readAll()).split('\n')) {
        // Each section heading sets the flag anew, so the section after OPTIONS ends the
        // collecting.
        if (Line.startsWith(".SH "))
            InOptions = Line == ".SH OPTIONS";
        else if (InOptions && Heading)
            Listed += QString(Line).replace("\\-", "-") + '\n';
        // Set last, so that it speaks of the previous line when the next one is read. Set before
        // the tests above, it would collect the ".TP" line itself and miss the entry after it.
        Heading = Line == ".TP";
    }
    const QStringList InManual = OptionsIn(Listed);
    // Shows that entries were really found; if the manual's layout changes so that the loop
    // collects nothing, this points to the reading rather than to the usage.
    EXPECT_TRUE(InManual.contains("--version"));
    // Joined into one string each, so that a failure prints both lists in readable form.
    EXPECT_EQ(OptionsIn(QString::fromStdString(ExportUsage())).join(' ').toStdString(),
              InManual.join(' ').toStdString());
}

// 16384x16384 is the largest size the command line accepts, so the refusal has to come from the
// failed allocation and end with kExitFailed, not with kExitUsage. At 4 bytes a pixel it needs 1
// GiB, which does not fit beside the program itself in 1.5 GiB of address space.
TEST(CommandLine, RefusesAPictureTooLargeForTheMemoryAtHand)
{
#if defined(__SANITIZE_ADDRESS__)
    // The rest of the test is not compiled in such a build, so it is reported as skipped and not
    // as passed.
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    // Enough address space for the program, not for a picture of a gigabyte.
    constexpr rlim_t kAddressSpace = 1536ull << 20;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    // Runs in the child between fork and exec, so the limit binds the program and not the test
    // itself, and it stays in force across exec. It has to be set before start, and only calls
    // that are allowed after a fork belong in it.
    Process.setChildProcessModifier([] {
        const rlimit Limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &Limit);
    });
    Process.start(ProgramPath(), {"--size", "16384x16384", "--png", "a.png"});
    ASSERT_TRUE(Process.waitForFinished(60000));
    const QString Err = QString::fromUtf8(Process.readAllStandardError());
    // An allocation failure that nobody catches would abort the program and show as CrashExit.
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit) << Err.toStdString();
    EXPECT_EQ(Process.exitCode(), kExitFailed);
    // The size and the reason are looked for separately, which leaves the words between them open.
    EXPECT_TRUE(Err.contains("16384x16384") && Err.contains("cannot be allocated")) << Err.toStdString();
    EXPECT_EQ(FilesIn(Folder.path()), QStringList());
#endif
}

// One command line that must be accepted, with a check of the options read from it.
struct TAcceptedCase {
    const char* Name;
    std::vector<std::string> Args;
    // A plain function pointer, so the lambdas in the list can be given directly as long as they
    // capture nothing.
    bool (*Check)(const TExportOptions&);
};

class AcceptedOptionsTest : public ::testing::TestWithParam<TAcceptedCase> {};

// False when no angle was given, tested first because an empty optional must not be dereferenced.
// The small tolerance allows for rounding: degrees and fractions of pi reach the same angle by
// different calculations.
bool ThetaIs(const TExportOptions& O, double Radians)
{
    return O.Theta && std::abs(*O.Theta - Radians) < 1e-12;
}

// Calls the parser directly instead of starting the program, so no output is written and the
// options can be looked at themselves.
TEST_P(AcceptedOptionsTest, AreRead)
{
    const TParsedCommandLine Parsed = ParseExportCommandLine(GetParam().Args);
    // Has to stop the test, since Options is dereferenced next; the parser's own message is shown
    // as the reason.
    ASSERT_TRUE(Parsed.Options) << Parsed.Error;
    EXPECT_TRUE(GetParam().Check(*Parsed.Options));
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TAcceptedCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The ends of the ranges are accepted here: 720 degrees, -4pi and 16384x16384. Values such as
// "-30" and "-sqrt3/2" begin with a dash and must still be read as the value of the option before
// them. Levels are compared exactly, unlike angles, so the parser must arrive at the very same
// double as the expression in the check.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedOptionsTest,
    ::testing::Values(
        TAcceptedCase{"Defaults",
                      {"--png", "a.png"},
                      [](const TExportOptions& O) {
                          // Pins the defaults, so changing one means changing it here too. The
                          // default of 1.0 ms per repaint is also the pace that the timeline tests
                          // expect.
                          return !O.Cosine && O.Steps == 4 && O.Size == QSize(828, 657) && O.Fps == 50 &&
                                 O.RepaintMs == 1.0 && !O.Quiet && O.Slowdown == 1 && O.PngPath == "a.png";
                      }},
        TAcceptedCase{"SpeedHalf",
                      {"--speed", "1/2", "--gif", "a.gif"},
                      [](const TExportOptions& O) { return O.Slowdown == 2; }},
        TAcceptedCase{"SpeedQuarter",
                      {"--speed=1/4", "--video", "a.mp4"},
                      [](const TExportOptions& O) { return O.Slowdown == 4; }},
        TAcceptedCase{"SpeedOwn",
                      {"--speed", "1", "--gif", "a.gif"},
                      [](const TExportOptions& O) { return O.Slowdown == 1; }},
        TAcceptedCase{"ValuesAfterEqualSigns",
                      {"--choice=cos", "--steps=3", "--size=640x480", "--gif=a.gif"},
                      [](const TExportOptions& O) {
                          return O.Cosine && O.Steps == 3 && O.Size == QSize(640, 480) &&
                                 O.GifPath == "a.gif";
                      }},
        TAcceptedCase{
            "FractionOfAMillisecond",
            {"--repaint-ms", "0.25", "--quiet", "--frames", "f"},
            [](const TExportOptions& O) { return O.RepaintMs == 0.25 && O.Quiet && O.FramesDir == "f"; }},
        TAcceptedCase{"VideoFasterThanAGif",
                      {"--fps", "120", "--video", "A.WEBM"},
                      [](const TExportOptions& O) { return O.Fps == 120 && O.VideoPath == "A.WEBM"; }},
        TAcceptedCase{"LargestSize",
                      {"--size", "16384x16384", "--png", "a.png"},
                      [](const TExportOptions& O) { return O.Size == QSize(16384, 16384); }},
        TAcceptedCase{
            "NoThetaUnlessAsked", {"--png", "a.png"}, [](const TExportOptions& O) { return !O.Theta; }},
        TAcceptedCase{"ThetaInDegrees",
                      {"--theta", "90", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, std::numbers::pi / 2); }},
        TAcceptedCase{"ThetaInTenthsOfADegree",
                      {"--theta=45.5", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 45.5 * std::numbers::pi / 180); }},
        TAcceptedCase{"ThetaAsAFractionOfPi",
                      {"--theta", "2pi/3", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 2 * std::numbers::pi / 3); }},
        TAcceptedCase{"ThetaPi",
                      {"--theta", "pi", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, std::numbers::pi); }},
        TAcceptedCase{"ThetaWholeTurn",
                      {"--theta", "2π", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 2 * std::numbers::pi); }},
        // Two turns each way.
        TAcceptedCase{"ThetaPastOneTurn",
                      {"--theta", "390", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 390 * std::numbers::pi / 180); }},
        TAcceptedCase{"ThetaNegative",
                      {"--theta", "-30", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, -std::numbers::pi / 6); }},
        TAcceptedCase{"ThetaTwoTurns",
                      {"--theta", "720", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 4 * std::numbers::pi); }},
        TAcceptedCase{"ThetaTwoTurnsBack",
                      {"--theta", "-4pi", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, -4 * std::numbers::pi); }},
        TAcceptedCase{"ThetaNegativeFractionOfPi",
                      {"--theta", "-pi/6", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, -std::numbers::pi / 6); }},
        TAcceptedCase{"ThetaPastOneTurnAsAFractionOfPi",
                      {"--theta", "13pi/6", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 13 * std::numbers::pi / 6); }},
        TAcceptedCase{"ThetaOfAPointAndTenths",
                      {"--theta", ".5", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 0.5 * std::numbers::pi / 180); }},
        TAcceptedCase{"ThetaZero",
                      {"--theta", "0", "--png", "a.png"},
                      [](const TExportOptions& O) { return ThetaIs(O, 0); }},
        TAcceptedCase{"NothingBesideTheLessonUnlessAsked",
                      {"--png", "a.png"},
                      [](const TExportOptions& O) { return O.Compare == TCompareChoice{}; }},
        TAcceptedCase{"BothCurves",
                      {"--both", "--png", "a.png"},
                      [](const TExportOptions& O) { return O.Compare.Both && !O.Compare.Level; }},
        TAcceptedCase{"LevelExact",
                      {"--level", "-sqrt3/2", "--png", "a.png"},
                      [](const TExportOptions& O) { return O.Compare.Level == -std::numbers::sqrt3 / 2; }},
        TAcceptedCase{"LevelAsAFraction",
                      {"--level=1/2", "--both", "--pdf", "a.pdf"},
                      [](const TExportOptions& O) { return O.Compare.Level == 0.5 && O.Compare.Both; }},
        TAcceptedCase{"LevelDecimal",
                      {"--level", "-0.25", "--steps", "2", "--png", "a.png"},
                      [](const TExportOptions& O) { return O.Compare.Level == -0.25 && O.Steps == 2; }}),
    [](const ::testing::TestParamInfo<TAcceptedCase>& Info) { return Info.param.Name; });

// The exporter's levels: decimals and exact values, -1 to 1; anything else
// refused.
TEST(ReadLevel, TakesDecimalsAndExactValues)
{
    // Each text is paired with the level it gives, or with nullopt where it must be refused. The
    // comparison is exact, so "0.8660254037844386" has to give the same double as sqrt3/2. The
    // refusals cover values out of range (3/2), a sign inside the fraction (1/-2), and anything
    // left over after a good value, be it a letter (1/2x) or a blank.
    const struct {
        const char* Text;
        std::optional<double> Level;
    } Cases[] = {
        {"1/2", 0.5},
        {"-1/2", -0.5},
        {"sqrt2/2", std::numbers::sqrt2 / 2},
        {"-sqrt3/2", -std::numbers::sqrt3 / 2},
        {"+sqrt3/2", std::numbers::sqrt3 / 2},
        {"0.3", 0.3},
        {"-0.25", -0.25},
        {"1", 1.0},
        {"-1", -1.0},
        {"0", 0.0},
        {".5", 0.5},
        {"0.8660254037844386", std::numbers::sqrt3 / 2},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"-1.01", std::nullopt},
        {"3/2", std::nullopt},
        {"sqrt5/2", std::nullopt},
        {"sqrt3", std::nullopt},
        {"1e-1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1/0", std::nullopt},
        {"1/-2", std::nullopt},
        {"1/2x", std::nullopt},
        {"half", std::nullopt},
        {"0.5 ", std::nullopt},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ReadLevel(Case.Text), Case.Level) << '"' << Case.Text << '"';
}

} // namespace
