#pragma once

#include "Controls.h"

// The backend that shows nothing: every control's state stays in the core,
// where the program reads it, and no window system is asked for anything.
// Programs and tests that run the lesson without a display hand it to the
// core (TBackendInUse).
class TNullBackend : public TBackendFactory {
public:
    std::unique_ptr<TFormBackend> MakeForm(TForm& Form) override;
    std::unique_ptr<TControlBackend> MakePanel(TPanel& Panel) override;
    std::unique_ptr<TControlBackend> MakeButton(TButton& Button) override;
    std::unique_ptr<TRadioGroupBackend> MakeRadioGroup(TRadioGroup& Group) override;
    std::unique_ptr<TCheckBoxBackend> MakeCheckBox(TCheckBox& Box) override;
    std::unique_ptr<TTrackBarBackend> MakeTrackBar(TTrackBar& Bar) override;
    std::unique_ptr<TImageBackend> MakeImage(TImage& Image) override;
};
