// The program body in the browser: the lesson window as the page, its
// message loop until "終了" ends the lesson.

#include <string>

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

} // namespace

int main()
{
    ChooseLanguage();
    TWebBackend Backend;
    const TBackendInUse UsingThePage(Backend);
    TSystemClock Clock;
    TLessonWindow Lesson(Clock);
    Lesson.Form.Show();
    return RunMessageLoop(Lesson.Form);
}
