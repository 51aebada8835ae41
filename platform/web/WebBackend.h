#pragma once

#include "Controls.h"

// The browser backend: every control an element of the page, made by the
// page's script. The page's program hands it to the core (TBackendInUse).
class TWebBackend : public TBackendFactory {
public:
    std::unique_ptr<TFormBackend> MakeForm(TForm& Form) override;
    std::unique_ptr<TControlBackend> MakePanel(TPanel& Panel) override;
    std::unique_ptr<TControlBackend> MakeButton(TButton& Button) override;
    std::unique_ptr<TRadioGroupBackend> MakeRadioGroup(TRadioGroup& Group) override;
    std::unique_ptr<TCheckBoxBackend> MakeCheckBox(TCheckBox& Box) override;
    std::unique_ptr<TTrackBarBackend> MakeTrackBar(TTrackBar& Bar) override;
    std::unique_ptr<TImageBackend> MakeImage(TImage& Image) override;
};

// The browser's message loop: hands the user's actions, in the order they
// were given, to the controls of the page, until MainForm closes. Returns 0.
//
// The page keeps showing the form after it has closed, inert, and says that
// the lesson has ended; a reload starts it again.
int RunMessageLoop(TForm& MainForm);

// While a step runs: hands the user's actions on the controls that act
// during a step to them, in the order given. The frame wait calls it.
void DispatchLiveInput();
