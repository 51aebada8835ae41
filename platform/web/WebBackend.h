#pragma once

#include "Controls.h"

// The browser's message loop: hands the user's actions, in the order they
// were given, to the controls of the page, until MainForm closes. Returns 0.
//
// The page keeps showing the form after it has closed, inert, and says that
// the lesson has ended; a reload starts it again.
int RunMessageLoop(TForm& MainForm);

// While a step runs: hands the user's actions on the controls that act
// during a step to them, in the order given. The frame wait calls it.
void DispatchLiveInput();
