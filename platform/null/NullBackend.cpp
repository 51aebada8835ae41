// The backend that shows nothing: a repaint paints nowhere, and drawing's
// changes wait for the next Repaint, which hands them to its caller.

#include "NullBackend.h"

#include <memory>

#include "Image.h"

namespace {

class TNullControl : public TControlBackend {
public:
    void SetBounds(const TRect&) override {}
};

class TNullForm : public TFormBackend {
public:
    void SetBounds(const TRect&) override {}
    void Show() override {}
    void Close() override {}
    // No input arrives, so there is none to hold.
    void SetBusy(bool) override {}
};

class TNullRadioGroup : public TRadioGroupBackend {
public:
    void SetBounds(const TRect&) override {}
    void SetItems(const std::vector<std::string>&, int) override {}
    void SetItemIndex(int) override {}
};

class TNullCheckBox : public TCheckBoxBackend {
public:
    void SetBounds(const TRect&) override {}
    void SetChecked(bool) override {}
};

class TNullTrackBar : public TTrackBarBackend {
public:
    void SetBounds(const TRect&) override {}
    void SetRange(int, int) override {}
    void SetPosition(int) override {}
};

class TNullImage : public TImageBackend {
public:
    void SetBounds(const TRect&) override {}
    // No message loop will come round to paint what drawing changed.
    void PictureChanged() override {}
    void RepaintNow(const std::vector<TRect>&) override {}
    void ShowPicture() override {}
};

} // namespace

std::unique_ptr<TFormBackend> TNullBackend::MakeForm(TForm&) { return std::make_unique<TNullForm>(); }

std::unique_ptr<TControlBackend> TNullBackend::MakePanel(TPanel&) { return std::make_unique<TNullControl>(); }

std::unique_ptr<TControlBackend> TNullBackend::MakeButton(TButton&) { return std::make_unique<TNullControl>(); }

std::unique_ptr<TRadioGroupBackend> TNullBackend::MakeRadioGroup(TRadioGroup&)
{
    return std::make_unique<TNullRadioGroup>();
}

std::unique_ptr<TCheckBoxBackend> TNullBackend::MakeCheckBox(TCheckBox&) { return std::make_unique<TNullCheckBox>(); }

std::unique_ptr<TImageBackend> TNullBackend::MakeImage(TImage&) { return std::make_unique<TNullImage>(); }

std::unique_ptr<TTrackBarBackend> TNullBackend::MakeTrackBar(TTrackBar&) { return std::make_unique<TNullTrackBar>(); }
