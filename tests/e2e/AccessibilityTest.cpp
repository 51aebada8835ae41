// The window as a screen reader finds it: the program in a real X server
// with a session bus of its own and the accessibility bus that bus starts
// (at-spi-bus-launcher), read through AT-SPI over D-Bus as Orca reads it.
// θ is moved with the keys; the slider and the picture must say what the
// page's range input and canvas say.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "Texts.h"
#include "XSession.h"

namespace {

constexpr int kStartMs = 60000;
constexpr int kPollMs = 100;
constexpr int kStopMs = 5000;
// The AT-SPI role of a slider (ATSPI_ROLE_SLIDER).
constexpr unsigned kSliderRole = 51;
constexpr QSize kScreen{1280, 800};

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// One object of the accessible tree: the bus name of its application and its path.
struct TNode {
    QString Service;
    QString Path;
};

// A session bus of its own (its sockets and the accessibility bus's in a
// runtime folder of its own, removed with it), and the accessibility bus.
class TAccessibilityBus {
public:
    TAccessibilityBus()
    {
        if (!FRuntime.isValid()) {
            FProblem = "no runtime folder";
            return;
        }
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        FDaemon.setProcessEnvironment(Environment);
        FDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!FDaemon.waitForStarted(kStopMs)) {
            FProblem = "dbus-daemon cannot be started: " + FDaemon.errorString().toStdString();
            return;
        }
        QByteArray Line;
        QElapsedTimer Waited;
        Waited.start();
        while (!Line.contains('\n') && Waited.elapsed() < kStartMs && FDaemon.waitForReadyRead(kStartMs))
            Line += FDaemon.readAllStandardOutput();
        FAddress = QString::fromLatin1(Line.trimmed());
        if (FAddress.isEmpty()) {
            FProblem = "dbus-daemon gave no address";
            return;
        }
        QDBusConnection Session =
            QDBusConnection::connectToBus(FAddress, QStringLiteral("torumika-test-session"));
        // The accessibility bus, started on the first question.
        const QDBusMessage Reply = Session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, kStartMs);
        if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty()) {
            FProblem = "no accessibility bus: " + Reply.errorMessage().toStdString();
            return;
        }
        const QString A11yAddress = Reply.arguments().front().toString();
        FBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(A11yAddress, QStringLiteral("torumika-test-a11y")));
        if (!FBus->isConnected())
            FProblem = "cannot reach the accessibility bus at " + A11yAddress.toStdString();
    }
    ~TAccessibilityBus()
    {
        FBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("torumika-test-a11y"));
        QDBusConnection::disconnectFromBus(QStringLiteral("torumika-test-session"));
        // The launcher of the accessibility bus ends with the session bus.
        FDaemon.terminate();
        if (!FDaemon.waitForFinished(kStopMs))
            FDaemon.kill();
        FDaemon.waitForFinished(kStopMs);
    }
    TAccessibilityBus(const TAccessibilityBus&) = delete;
    TAccessibilityBus& operator=(const TAccessibilityBus&) = delete;

    bool Valid() const { return FProblem.empty(); }
    const std::string& Problem() const { return FProblem; }

    // What a program on this session needs to find the buses.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment Environment;
        Environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), FAddress);
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        Environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return Environment;
    }

    QDBusMessage Call(const TNode& Node, const QString& Interface, const QString& Method,
                      const QVariantList& Arguments = {}) const
    {
        QDBusMessage Message = QDBusMessage::createMethodCall(Node.Service, Node.Path, Interface, Method);
        Message.setArguments(Arguments);
        return FBus->call(Message, QDBus::Block, kStopMs);
    }
    QVariant Property(const TNode& Node, const QString& Interface, const QString& Name) const
    {
        const QDBusMessage Reply = Call(Node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {Interface, Name});
        if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty())
            return {};
        return Reply.arguments().front().value<QDBusVariant>().variant();
    }
    std::string Text(const TNode& Node, const char* Name) const
    {
        return Property(Node, kAccessible, QLatin1String(Name)).toString().toStdString();
    }
    std::vector<TNode> Children(const TNode& Node) const
    {
        const QDBusMessage Reply = Call(Node, kAccessible, QStringLiteral("GetChildren"));
        std::vector<TNode> Found;
        if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty())
            return Found;
        const QDBusArgument List = Reply.arguments().front().value<QDBusArgument>();
        List.beginArray();
        while (!List.atEnd()) {
            TNode Child;
            QDBusObjectPath Path;
            List.beginStructure();
            List >> Child.Service >> Path;
            List.endStructure();
            Child.Path = Path.path();
            Found.push_back(Child);
        }
        List.endArray();
        return Found;
    }
    unsigned Role(const TNode& Node) const
    {
        const QDBusMessage Reply = Call(Node, kAccessible, QStringLiteral("GetRole"));
        return Reply.arguments().isEmpty() ? 0 : Reply.arguments().front().toUInt();
    }
    // The first object under Node (depth first) that Wanted takes.
    std::optional<TNode> Find(const TNode& Node, const std::function<bool(const TNode&)>& Wanted,
                              int Depth = 0) const
    {
        constexpr int kDeepest = 12;
        if (Wanted(Node))
            return Node;
        if (Depth > kDeepest)
            return std::nullopt;
        for (const TNode& Child : Children(Node))
            if (std::optional<TNode> Found = Find(Child, Wanted, Depth + 1))
                return Found;
        return std::nullopt;
    }
    // The applications the registry knows.
    std::vector<TNode> Applications() const
    {
        return Children(
            {QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
    }

private:
    QTemporaryDir FRuntime;
    QProcess FDaemon;
    QString FAddress;
    std::unique_ptr<QDBusConnection> FBus;
    std::string FProblem;
};

// Waits until Done holds, or a minute has passed.
bool WaitFor(const std::function<bool()>& Done) { return ::WaitFor(Done, kStartMs, kPollMs); }

struct TSpoken {
    const char* Language;
    // The θ control's name, its value text at 30° and what the picture says
    // after step 1, before and while 30° is highlighted.
    const char* Name;
    const char* At30;
    const char* Step1;
    const char* Step1At30;
};

void PrintTo(const TSpoken& Case, std::ostream* Out) { *Out << Case.Language; }

class AccessibilityTest : public ::testing::TestWithParam<TSpoken> {};

// The slider's value text is the page's aria-valuetext, the picture's
// description names θ and its value while it is highlighted, and Esc's hiding
// of the highlight takes them off the description again.
TEST_P(AccessibilityTest, TheThetaSliderAndThePictureSayWhatThePageSays)
{
    const TSpoken& Case = GetParam();
    TXSession Session(kScreen);
    ASSERT_TRUE(Session.Valid()) << Session.Problem().toStdString();
    const TAccessibilityBus Bus;
    ASSERT_TRUE(Bus.Valid()) << Bus.Problem();
    TProgramRun Program(Session, QStringLiteral(TORUMIKA_PROGRAM), Bus.Environment(),
                        {QStringLiteral("--lang"), QLatin1String(Case.Language)});
    ASSERT_TRUE(Program.Started());
    const QString Window = Session.FindWindow(Program.Process().processId(), kStartMs);
    ASSERT_FALSE(Window.isEmpty()) << Session.Problem().toStdString();

    const std::string PictureName = [&] {
        const std::string Was(Language());
        SetLanguage(Case.Language);
        std::string Name = TFormMain::PictureName();
        SetLanguage(Was);
        return Name;
    }();
    std::optional<TNode> Slider;
    std::optional<TNode> Picture;
    ASSERT_TRUE(WaitFor([&] {
        for (const TNode& Application : Bus.Applications()) {
            Slider = Bus.Find(Application, [&](const TNode& N) { return Bus.Role(N) == kSliderRole; });
            Picture =
                Bus.Find(Application, [&](const TNode& N) { return Bus.Text(N, "Name") == PictureName; });
            if (Slider && Picture)
                return true;
        }
        return false;
    })) << "the window's slider and picture are not in the accessible tree";
    EXPECT_EQ(Bus.Text(*Slider, "Name"), Case.Name);

    // Step 1, pressed as a screen reader's user does: its button's action.
    const std::optional<TNode> Step1 = Bus.Find(Bus.Applications().back(), [&](const TNode& N) {
        return Bus.Text(N, "Name") == (std::string(Case.Language) == "en" ? "Step 1" : "ステップ１");
    });
    ASSERT_TRUE(Step1);
    Bus.Call(*Step1, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    ASSERT_TRUE(WaitFor([&] { return Bus.Text(*Picture, "Description") == Case.Step1; }))
        << Bus.Text(*Picture, "Description");

    // The focus to the slider, then Page Up: θ = 30°.
    Bus.Call(*Slider, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    Session.Tool(QStringLiteral("xdotool"),
                 {QStringLiteral("windowfocus"), QStringLiteral("--sync"), Window});
    Session.Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Page_Up")});
    ASSERT_TRUE(WaitFor([&] {
        return Bus.Property(*Slider, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"))
                   .toDouble() == 30;
    })) << "Page Up did not move θ to 30°";
    EXPECT_TRUE(WaitFor([&] { return Bus.Text(*Slider, "Description") == Case.At30; }))
        << Bus.Text(*Slider, "Description");
    EXPECT_TRUE(WaitFor([&] { return Bus.Text(*Picture, "Description") == Case.Step1At30; }))
        << Bus.Text(*Picture, "Description");

    // Esc hides the highlight: the picture says only what the step drew.
    Session.Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(WaitFor([&] { return Bus.Text(*Picture, "Description") == Case.Step1; }))
        << Bus.Text(*Picture, "Description");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AccessibilityTest,
    ::testing::Values(
        TSpoken{"en", "θ (angle)",
                "θ = 30°, sin θ = 1/2, positive. P = (√3/2, 1/2), quadrant I, tan θ = √3/3 ≈ 0.577",
                "Step 1 done: the unit circle and the x, y and z axes",
                "Step 1 done: the unit circle and the x, y and z axes. Highlighted: θ = 30°, sin θ = 1/2, "
                "positive. "
                "P = (√3/2, 1/2), quadrant I, tan θ = √3/3 ≈ 0.577"},
        TSpoken{"ja", "θ（角度）",
                "θ = 30°　sin θ = 1/2　正。Ｐ = (√3/2, 1/2)　第１象限　tan θ = √3/3 ≈ 0.577",
                "ステップ１完了：単位円と、ｘ軸・ｙ軸・ｚ軸",
                "ステップ１完了：単位円と、ｘ軸・ｙ軸・ｚ軸。強調表示：θ = 30°　sin θ = 1/2　正。"
                "Ｐ = (√3/2, 1/2)　第１象限　tan θ = √3/3 ≈ 0.577"}),
    [](const ::testing::TestParamInfo<TSpoken>& Info) { return std::string(Info.param.Language); });

} // namespace
