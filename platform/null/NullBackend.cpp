// The backend that shows nothing: every control's state stays in the core,
// where the program reads it, and no window system is asked for anything.
// The picture is painted only when the lesson repaints it, and that paint
// runs the control's own paint code, which is where the picture's pixel
// origin is set.

#include <memory>

#include "Controls.h"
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

class TNullImage : public TImageBackend {
public:
    explicit TNullImage(TImage& Image) : FImage(Image) {}
    void SetBounds(const TRect&) override {}
    // No message loop will come round to paint what drawing changed: the
    // changes wait for the next Repaint, which hands them to its caller.
    void PictureChanged() override {}
    void RepaintNow(const std::vector<TRect>&) override { FImage.HandlePaint(); }
    void ShowPicture() override {}

private:
    TImage& FImage;
};

} // namespace

std::unique_ptr<TFormBackend> CreateFormBackend(TForm&) { return std::make_unique<TNullForm>(); }

std::unique_ptr<TControlBackend> CreatePanelBackend(TPanel&) { return std::make_unique<TNullControl>(); }

std::unique_ptr<TControlBackend> CreateButtonBackend(TButton&) { return std::make_unique<TNullControl>(); }

std::unique_ptr<TRadioGroupBackend> CreateRadioGroupBackend(TRadioGroup&)
{
    return std::make_unique<TNullRadioGroup>();
}

std::unique_ptr<TCheckBoxBackend> CreateCheckBoxBackend(TCheckBox&) { return std::make_unique<TNullCheckBox>(); }

std::unique_ptr<TImageBackend> CreateImageBackend(TImage& Image) { return std::make_unique<TNullImage>(Image); }
