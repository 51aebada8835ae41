// The program body in the browser: the lesson window as the page, its
// message loop until "終了" ends the lesson.

#include "FormMain.h"
#include "SystemClock.h"
#include "WebBackend.h"

int main()
{
    TSystemClock Clock;
    TFormMain FormMain(Clock);
    FormMain.Show();
    return RunMessageLoop(FormMain);
}
