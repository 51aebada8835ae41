// The program body in the browser: the lesson window as the page. The page's
// script calls the pump when the user has acted, and at every display frame
// while a step runs; the program never waits.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <emscripten.h>

#include "LessonWindow.h"
#include "SystemClock.h"
#include "Texts.h"
#include "WebBackend.h"
#include "WebBridge.h"

namespace {

// The page chooses the language among those the catalogue holds; the page's
// own texts outside the form, and the name of each language in itself for
// its switch, come from the catalogue too.
void ChooseLanguage()
{
    std::string Codes;
    std::string Names;
    for (const std::string_view Code : Languages()) {
        SetLanguage(Code);
        Codes.append(Codes.empty() ? "" : "\n").append(Code);
        Names.append(Names.empty() ? "" : "\n").append(Code).append("\n").append(Tr("日本語"));
    }
    const int Chosen = JsChooseLanguage(Codes.c_str());
    SetLanguage(Languages()[Chosen >= 0 && static_cast<std::size_t>(Chosen) < Languages().size()
                                ? static_cast<std::size_t>(Chosen)
                                : 0]);
    JsSetLanguageNames(Names.c_str());
    JsSetPageText(
        "Ended",
        std::string(Tr("レッスンは終了しました。もう一度始めるには、ページを再読み込みしてください。"))
            .c_str());
    JsSetPageText("LicenceSummary", std::string(Tr("フォントのライセンス (font licence)")).c_str());
    JsSetPageText("LanguageSwitch", std::string(Tr("言語")).c_str());
}

// The page's own options, after its address: "?angle=rad" opens it with
// angles in radians.
EM_JS(int, JsAngleInRadians, (),
      { return new URLSearchParams(window.location.search).get('angle') == 'rad' ? 1 : 0; });

// The browser's clock, which the page's tests may set ahead (TorumikaTestVirtualTime).
class TPageClock : public TClock {
public:
    double Now() override { return FReal.Now() + FAhead; }
    void WaitUntil(double Deadline) override { FReal.WaitUntil(Deadline - FAhead); }
    // Sets the clock ahead to just past At.
    void SkipTo(double At)
    {
        const double Now = this->Now();
        if (At >= Now)
            FAhead += std::nextafter(At, At + 1.0) - Now;
    }
    bool Virtual = false;

private:
    TSystemClock FReal;
    double FAhead = 0;
};

// What the page shows, for the page's whole life.
struct TPage {
    TWebBackend Backend;
    TBackendInUse UsingThePage{Backend};
    TPageClock Clock;
    TLessonWindow Lesson{Clock, {.AngleInRadians = JsAngleInRadians() != 0}};
};
TPage* Page = nullptr;

} // namespace

// The page's loop: acts on the user's actions given since the last call,
// draws the frames of the running step that are due when called at a
// display frame (AtFrame), and returns in how many milliseconds its next
// frame falls due, or -1 when no step runs. Frames are drawn at display
// frames only, so that the screen, which takes the pictures at the display
// frame, always shows the last one drawn.
extern "C" EMSCRIPTEN_KEEPALIVE double TorumikaPump(int AtFrame)
{
    if (!Page)
        return -1;
    TFormMain& Form = Page->Lesson.Form;
    DispatchInput(Form);
    if (Form.StepRunning() && (AtFrame != 0 || Page->Clock.Virtual)) {
        Form.Advance();
        // On virtual time every frame is due at once, but while paused.
        while (Page->Clock.Virtual && Form.StepRunning() && !Form.Paused()) {
            Page->Clock.SkipTo(Form.AdvanceAt());
            Form.Advance();
        }
        // The step may have ended (its measure with it), and the input the
        // form held meanwhile been acted on: what came since comes now.
        DispatchInput(Form);
    }
    if (!Form.StepRunning())
        return -1;
    return std::max(0.0, (Form.AdvanceAt() - Page->Clock.Now()) * kSecondsPerDay * 1000.0);
}

// The sound's next Frames stereo samples (sound.js pulls them while "音"
// is checked), interleaved left and right: where they are.
extern "C" EMSCRIPTEN_KEEPALIVE const float* TorumikaSoundRender(int Frames)
{
    static std::vector<float> Samples;
    Samples.resize(2 * static_cast<std::size_t>(std::max(Frames, 0)));
    if (Page)
        Page->Lesson.Sound.Render(Samples.data(), std::max(Frames, 0));
    return Samples.data();
}

// The list of keys, as the panel's "?" button opens it ("?" on the page).
extern "C" EMSCRIPTEN_KEEPALIVE void TorumikaKeysHelp()
{
    if (Page)
        Page->Lesson.Form.ButtonKeysClick();
}

// The single-letter keys on (1) or off (0), from the list of keys.
extern "C" EMSCRIPTEN_KEEPALIVE void TorumikaSetSingleKeys(int On)
{
    if (Page)
        Page->Lesson.Form.SetSingleKeys(On != 0);
}

// For the page's tests, not for its script: from now on a step's frames
// are drawn as soon as the step starts, on virtual time, as the exporter
// draws them; the pictures are the same, the lesson's time is not kept.
extern "C" EMSCRIPTEN_KEEPALIVE void TorumikaTestVirtualTime()
{
    if (Page)
        Page->Clock.Virtual = true;
}

int main()
{
    ChooseLanguage();
    Page = new TPage;
    // The page's animation frames draw a step's frames: the pump says when
    // a step runs.
    Page->Lesson.Form.OnStepStarted = [] {};
    Page->Lesson.OnSound = [](bool On) { JsSetSound(On ? 1 : 0); };
    Page->Lesson.Form.OnKeysHelp = [] {
        TFormMain& Form = Page->Lesson.Form;
        std::string Joined = TFormMain::KeysHelpTitle() + "\n" + TFormMain::SingleKeysCaption() + "\n" +
                             std::string(Tr("閉じる"));
        for (const TFormMain::TKeyHelp& Key : TFormMain::KeyList(true))
            Joined += "\n" + Key.Keys + "\t" + Key.Action;
        JsShowKeys(Joined.c_str(), Form.SingleKeys() ? 1 : 0);
    };
    if (JsSoundAsked())
        Page->Lesson.Form.ShowSound(true);
    Page->Lesson.Form.Show();
    return 0;
}
