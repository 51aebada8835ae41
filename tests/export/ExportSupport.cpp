/*
 * Gives the export tests their results and reads them back. Reference pictures come from the real
 * form driven by a virtual clock; exports run either in the test's own process or as a child.
 * RunProgram covers plain runs of the child, while RunRaw forks by itself to set the environment,
 * the limits and the standard output. The readers turn written files into values to compare, and
 * answer unreadable input with an empty result or an error text.
 */
#include "ExportSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <gif_lib.h>

#include "BitmapImage.h"
#include "FormMain.h"

// Steps may be at most 4, the number of buttons. The picture and repaint count of each step are
// taken right after its click returns, so the step's whole animation has to run inside Click.
TWindowRun RunInWindow(bool Cosine, QSize Size, int Steps, int KeepEvery)
{
    TWindowRun Run;
    TVirtualClock Clock;
    TFormMain Form(Clock);
    // The panel takes its width from the window, so it is added to leave the picture the size
    // asked for.
    Form.SetClientSize(Size.width() + TFormMain::kPanelWidth, Size.height());
    Form.Show();
    int Step = 0;
    int Repaints = 0;
    Form.QuorImage->OnRepaint = [&] {
        // With KeepEvery 3, repaints 0, 3 and 6 of each step are kept; 0 keeps none and avoids
        // dividing by zero. The copy owns its pixels, so later drawing cannot change it.
        if (KeepEvery > 0 && Repaints % KeepEvery == 0)
            Run.Kept.push_back({Step, Repaints, ImageOver(*Form.QuorImage->Picture()).copy()});
        ++Repaints;
        // Time moves only with repaints, so the result does not depend on the machine's speed.
        Clock.Advance(0.001);
    };
    if (Cosine)
        Form.RadioGroupSinCos->ItemClicked(1);
    TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
    for (Step = 1; Step <= Steps; ++Step) {
        Repaints = 0;
        Buttons[Step - 1]->Click();
        Run.RepaintsOfStep.push_back(Repaints);
        Run.PictureAfterStep.push_back(ImageOver(*Form.QuorImage->Picture()).copy());
    }
    // Step and Repaints are destroyed before Form, so a repaint while it closes must not reach the
    // handler.
    Form.QuorImage->OnRepaint = nullptr;
    return Run;
}

TExportReport ExportHere(const TExportOptions& Options)
{
    TProgress Silent(false);
    return RunExport(CheckExport(Options), Silent);
}

QString ProgramPath() { return QStringLiteral(TORUMIKA_EXPORT_PROGRAM); }

TProgramRun RunProgram(const QStringList& Args, const QString& Folder)
{
    constexpr int kTimeoutMs = 120000;
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    Process.start(ProgramPath(), Args);
    TProgramRun Run;
    if (!Process.waitForFinished(kTimeoutMs)) {
        Process.kill();
        // Waits for the killed child to be gone before the QProcess is destroyed.
        Process.waitForFinished();
        Run.Err = QStringLiteral("timed out");
        return Run;
    }
    Run.Crashed = Process.exitStatus() == QProcess::CrashExit;
    Run.ExitCode = Process.exitCode();
    Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Process.readAllStandardError());
    return Run;
}

void WriteBytes(const std::string& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

std::string ReadBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    return Bytes.str();
}

// Output goes to temporary files instead of pipes, so the child cannot block on a full pipe while
// the parent only polls.
TProgramRun RunRaw(const TRawRun& Setup)
{
    constexpr auto kTimeout = std::chrono::seconds(120);
    constexpr auto kPoll = std::chrono::milliseconds(10);
    TProgramRun Run;
    char OutName[] = "/tmp/export-test-out-XXXXXX";
    char ErrName[] = "/tmp/export-test-err-XXXXXX";
    const int OutFd = ::mkstemp(OutName);
    const int ErrFd = ::mkstemp(ErrName);
    const std::string Program = ProgramPath().toStdString();
    std::vector<std::string> Args{Program};
    Args.insert(Args.end(), Setup.Args.begin(), Setup.Args.end());
    // Argv points into the strings of Args, so Args must not change from here until execve.
    std::vector<char*> Argv;
    for (std::string& Arg : Args)
        Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    // The environment is made before the fork: the child of a threaded
    // process may only make calls that allocate nothing.
    std::vector<std::string> Variables;
    for (char** Variable = environ; *Variable; ++Variable) {
        const std::string Entry = *Variable;
        bool Replaced = false;
        // The equals sign makes the whole name count: "DISPLAY=" replaces "DISPLAY=:0" but leaves
        // "DISPLAY_X=1" alone.
        for (const auto& [Name, Value] : Setup.Environment)
            Replaced = Replaced || Entry.starts_with(Name + "=");
        if (!Replaced)
            Variables.push_back(Entry);
    }
    for (const auto& [Name, Value] : Setup.Environment)
        Variables.push_back(Name + "=" + Value);
    std::vector<char*> Envp;
    for (std::string& Variable : Variables)
        Envp.push_back(Variable.data());
    Envp.push_back(nullptr);

    const pid_t Child = ::fork();
    if (Child == 0) {
        // _exit skips the exit handlers and buffers inherited from the test process.
        if (::chdir(Setup.Folder.c_str()) != 0)
            ::_exit(126);
        // Opened without O_CREAT, so the target must already exist; Run.Out then stays empty. The
        // copy made by dup2 survives execve, the original descriptor does not.
        const int Out =
            Setup.StandardOutput.empty() ? OutFd : ::open(Setup.StandardOutput.c_str(), O_WRONLY | O_CLOEXEC);
        ::dup2(Out, STDOUT_FILENO);
        ::dup2(ErrFd, STDERR_FILENO);
        if (Setup.FileSizeLimit > 0) {
            // Ignored, so that a write beyond the limit fails as on a full
            // disk rather than killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit Limit{Setup.FileSizeLimit, Setup.FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
        }
        if (Setup.AddressSpaceLimit > 0) {
            const rlimit Limit{Setup.AddressSpaceLimit, Setup.AddressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &Limit);
        }
        ::execve(Program.c_str(), Argv.data(), Envp.data());
        ::_exit(127);
    }
    int Status = 0;
    const auto Deadline = std::chrono::steady_clock::now() + kTimeout;
    // waitpid with WNOHANG gives 0 for as long as the child runs.
    while (::waitpid(Child, &Status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > Deadline) {
            ::kill(Child, SIGKILL);
            ::waitpid(Child, &Status, 0);
            Run.Err = QStringLiteral("timed out");
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    ::close(OutFd);
    ::close(ErrFd);
    // Err is still empty unless the time ran out, so a killed run keeps its message and is not
    // reported as a crash.
    if (Run.Err.isEmpty()) {
        Run.Crashed = WIFSIGNALED(Status);
        Run.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
        Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        Run.Out = QString::fromUtf8(ReadBytes(OutName));
        Run.Err = QString::fromUtf8(ReadBytes(ErrName));
    }
    ::unlink(OutName);
    ::unlink(ErrName);
    return Run;
}

std::vector<TTimelineRow> ReadTimeline(const QString& Path)
{
    std::vector<TTimelineRow> Rows;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Rows;
    // The first line holds the headings.
    File.readLine();
    while (!File.atEnd()) {
        const QList<QByteArray> Fields = File.readLine().trimmed().split(',');
        // One malformed row discards all of them, so a damaged timeline cannot pass for a shorter
        // one.
        if (Fields.size() != 3)
            return {};
        // Kept in whole millionths to avoid rounding: "1.020000" becomes 1 * 1000000 + 20000 =
        // 1020000.
        const QList<QByteArray> Time = Fields[1].split('.');
        if (Time.size() != 2 || Time[1].size() != 6)
            return {};
        Rows.push_back(
            {Fields[0].toInt(), Time[0].toLongLong() * 1000000 + Time[1].toLongLong(), Fields[2].toInt()});
    }
    return Rows;
}

// Each frame is stored as a viewer would show it, not as the patch in the file. Error must be
// checked before Frames, which may already hold the frames before a bad one.
TDecodedGif DecodeGif(const QString& Path)
{
    TDecodedGif Result;
    int Error = 0;
    GifFileType* Gif = DGifOpenFileName(QFile::encodeName(Path).constData(), &Error);
    if (!Gif) {
        Result.Error = GifErrorString(Error);
        return Result;
    }
    if (DGifSlurp(Gif) != GIF_OK) {
        Result.Error = GifErrorString(Gif->Error);
        DGifCloseFile(Gif, &Error);
        return Result;
    }
    Result.Size = QSize(Gif->SWidth, Gif->SHeight);
    QImage Canvas(Result.Size, QImage::Format_RGB32);
    // Filled once and not between images, so each patch is drawn over the picture before it.
    Canvas.fill(Qt::black);
    for (int I = 0; I < Gif->ImageCount; ++I) {
        const SavedImage& Image = Gif->SavedImages[I];
        // Stops one short because the loop count sits in the block after the name; a count of zero
        // means endless.
        for (int E = 0; E + 1 < Image.ExtensionBlockCount; ++E) {
            const ExtensionBlock& Block = Image.ExtensionBlocks[E];
            if (Block.Function == APPLICATION_EXT_FUNC_CODE && Block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(Block.Bytes), 11) == "NETSCAPE2.0") {
                const ExtensionBlock& Loop = Image.ExtensionBlocks[E + 1];
                Result.Loops =
                    Loop.ByteCount == 3 && Loop.Bytes[0] == 1 && Loop.Bytes[1] == 0 && Loop.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock Control{};
        // Stands for an image without a control block: no index matches, so every pixel is drawn.
        Control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(Gif, I, &Control);
        // An image's own colour table goes before the shared one.
        const ColorMapObject* Colours = Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : Gif->SColorMap;
        const GifImageDesc& Desc = Image.ImageDesc;
        for (int Y = 0; Y < Desc.Height; ++Y) {
            for (int X = 0; X < Desc.Width; ++X) {
                const int Index = Image.RasterBits[Y * Desc.Width + X];
                // A transparent pixel leaves what earlier frames drew there.
                if (Index == Control.TransparentColor)
                    continue;
                if (!Colours || Index >= Colours->ColorCount) {
                    Result.Error = "colour index outside the table";
                    DGifCloseFile(Gif, &Error);
                    return Result;
                }
                const GifColorType C = Colours->Colors[Index];
                Canvas.setPixel(Desc.Left + X, Desc.Top + Y, qRgb(C.Red, C.Green, C.Blue));
            }
        }
        Result.Frames.push_back(
            {Canvas.copy(), Control.DelayTime, QRect(Desc.Left, Desc.Top, Desc.Width, Desc.Height)});
    }
    DGifCloseFile(Gif, &Error);
    return Result;
}

// Hidden entries are included so that leftover part files are seen; subfolders are listed but not
// entered.
QStringList FilesIn(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One common format lets pictures be compared by their pixels, however the file stored them.
QImage ReadPicture(const QString& Path) { return QImage(Path).convertToFormat(QImage::Format_RGB32); }
