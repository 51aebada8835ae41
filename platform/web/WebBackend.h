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

// Hands the user's actions the page has queued, in the order they were
// given, to the controls of the page; while Form is busy (a step runs) it
// holds those on the controls that do not act during a step, as the
// window's form does, and acts on them when the step ends. The page's
// script calls the program's pump when it has actions, and at every display
// frame while a step runs (web/main.cpp).
//
// Once the form has closed, the page keeps showing it, inert, and says that
// the lesson has ended; a reload starts it again.
void DispatchInput(const TForm& Form);
