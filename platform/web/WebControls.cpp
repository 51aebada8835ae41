// The browser backends of the form's controls: each control is a DOM element
// that the page's script makes and keeps (web/page/); this side tells it
// every change of the control's state and hands the user's actions back to
// the core's controls, from one queue, in order.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <emscripten.h>

#include "Image.h"
#include "WebBackend.h"
#include "WebBridge.h"

namespace {

// A control's backend by the page's handle, for the events the page reports.
std::unordered_map<int, TControl*>& ControlsByHandle()
{
    static std::unordered_map<int, TControl*> Controls;
    return Controls;
}

class TWebHandle {
public:
    virtual ~TWebHandle() = default;
    int Handle() const { return FHandle; }

protected:
    TWebHandle(TControl& Control, const char* Kind, int Flag = 0)
        : FHandle(JsCreate(Kind, ParentHandle(Control), Flag))
    {
        ControlsByHandle()[FHandle] = &Control;
    }
    // The element stays on the page when its control is freed: after the
    // lesson has ended the page still shows it, inert.
    void Forget() { ControlsByHandle().erase(FHandle); }

private:
    static int ParentHandle(const TControl& Control)
    {
        const auto* Parent =
            Control.Parent() ? dynamic_cast<const TWebHandle*>(Control.Parent()->Backend()) : nullptr;
        return Parent ? Parent->Handle() : 0;
    }

    int FHandle;
};

// What every control's element takes: place, caption, enabled state, tool tip.
template <typename TInterface> class TWebControlBackend : public TInterface, public TWebHandle {
public:
    TWebControlBackend(TControl& Control, const char* Kind, int Flag = 0) : TWebHandle(Control, Kind, Flag) {}
    ~TWebControlBackend() override { Forget(); }

    void SetBounds(const TRect& Bounds) override
    {
        JsSetBounds(Handle(), Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    }
    void SetCaption(const std::string& Text) override { JsSetCaption(Handle(), Text.c_str()); }
    void SetEnabled(bool Enabled) override { JsSetEnabled(Handle(), Enabled); }
    bool Focused() const override { return JsFocused(Handle()) != 0; }
    void SetFocus() override { JsFocus(Handle()); }
    void SetHint(const std::string& Text) override { JsSetHint(Handle(), Text.c_str()); }
    void SetAccessibleName(const std::string& Text) override { JsSetName(Handle(), Text.c_str()); }
    void SetDescription(const std::string& Text) override { JsSetDescription(Handle(), Text.c_str()); }
    void SetActsDuringStep(bool Live) override { JsSetLive(Handle(), Live); }
    void SetShortcutKey(char Key) override { JsSetShortcut(Handle(), Key); }
};

int HandleOf(const TControl& Control)
{
    const auto* Web = dynamic_cast<const TWebHandle*>(Control.Backend());
    return Web ? Web->Handle() : 0;
}

void ForEachControl(const TWinControl& Parent, const auto& Visit)
{
    for (TControl* Child : Parent.Controls()) {
        Visit(*Child);
        if (const auto* Container = dynamic_cast<const TWinControl*>(Child))
            ForEachControl(*Container, Visit);
    }
}

class TWebRadioGroupBackend : public TWebControlBackend<TRadioGroupBackend> {
public:
    explicit TWebRadioGroupBackend(TRadioGroup& Group) : TWebControlBackend(Group, "radiogroup") {}

    void SetItems(const std::vector<std::string>& Items, int Columns) override
    {
        std::string Joined;
        for (const std::string& Item : Items)
            Joined += (Joined.empty() ? "" : "\n") + Item;
        JsSetItems(Handle(), Joined.c_str(), Columns);
    }
    void SetItemIndex(int Index) override { JsSetItemIndex(Handle(), Index); }
};

class TWebCheckBoxBackend : public TWebControlBackend<TCheckBoxBackend> {
public:
    explicit TWebCheckBoxBackend(TCheckBox& Box) : TWebControlBackend(Box, "checkbox") {}
    void SetChecked(bool Checked) override { JsSetChecked(Handle(), Checked); }
};

// A range input valued in the bar's units, its value written beside it. The
// keys the core moves the thumb by come here as key events; the rest of the
// bar's handling (a drag, a click, assistive technology setting it) comes
// as moves.
class TWebTrackBarBackend : public TWebControlBackend<TTrackBarBackend> {
public:
    explicit TWebTrackBarBackend(TTrackBar& Bar) : TWebControlBackend(Bar, "trackbar") {}
    void SetRange(int Min, int Max) override { JsSetRange(Handle(), Min, Max); }
    void SetPosition(int Position) override { JsSetPosition(Handle(), Position); }
    void SetValueText(const std::string& Text) override { JsSetValueText(Handle(), Text.c_str()); }
    void SetAccessibleValue(const std::string& Text) override
    {
        JsSetAccessibleValue(Handle(), Text.c_str());
    }
};

// Key on Bar, which the page kept from the browser: what the core's policy
// says, or else what the browser would have done (a step of one, a tenth of
// the range by the page, the ends).
void TrackKeyPressed(TTrackBar& Bar, int Code)
{
    const auto Key = static_cast<TTrackKey>(Code & ~kWebShiftKey);
    if (Bar.KeyPressed(Key, (Code & kWebShiftKey) != 0))
        return;
    const int Page = std::max(1, (Bar.Max() - Bar.Min()) / 10);
    switch (Key) {
    case TTrackKey::Left:
        Bar.UserMoved(Bar.Position() - 1);
        break;
    case TTrackKey::Right:
        Bar.UserMoved(Bar.Position() + 1);
        break;
    case TTrackKey::PageUp:
        Bar.UserMoved(Bar.Position() + Page);
        break;
    case TTrackKey::PageDown:
        Bar.UserMoved(Bar.Position() - Page);
        break;
    case TTrackKey::Home:
        Bar.UserMoved(Bar.Min());
        break;
    case TTrackKey::End:
        Bar.UserMoved(Bar.Max());
        break;
    }
}

// A picture pixel as the canvas takes it, opaque: 0xAARRGGBB in, the bytes
// R, G, B, A (little-endian) out.
constexpr std::uint32_t CanvasPixel(TPixel P)
{
    return 0xFF000000u | ((P & 0xFFu) << 16) | (P & 0xFF00u) | ((P >> 16) & 0xFFu);
}

// The picture goes onto a <canvas> whose backing store has the control's
// size, one canvas pixel per picture pixel. A paint copies what it covers
// into a front buffer of RGBA bytes, in the order the canvas takes them; the
// page puts the buffer's changed part on the canvas when the program next
// hands the browser its turn, the only moments at which the browser can show
// anything. So a step's many repaints between two frames cost one transfer,
// and the screen still changes only at repaints. An overlay goes the same way
// onto a second canvas over the first, transparent where it shows nothing,
// so that the picture's canvas holds the picture alone.
class TWebImageBackend : public TWebControlBackend<TImageBackend> {
public:
    explicit TWebImageBackend(TImage& Image) : TWebControlBackend(Image, "image"), FImage(Image) {}

    void PictureChanged() override
    {
        // One paint request per batch of drawing, taken when the loop next runs.
        if (std::exchange(FPaintPending, true))
            return;
        JsPaintLater(Handle());
    }

    void SetBounds(const TRect& Bounds) override
    {
        TWebControlBackend::SetBounds(Bounds);
        // As a window system would after a resize: the whole control is
        // painted when the loop next runs.
        Expose();
    }

    void RepaintNow(const std::vector<TRect>& Areas) override
    {
        if (!Areas.empty())
            PaintAreas(Areas);
    }

    void ShowPicture() override
    {
        const TBitmap* Picture = FImage.Picture();
        if (!Picture || Picture->IsNull())
            return;
        const TRect Bounds = Picture->Rect();
        const TBitmap* Overlay = FImage.Overlay();
        if (Overlay && Overlay->Size() != Picture->Size())
            Overlay = nullptr;
        for (const TRect& Area : FAreas) {
            const TRect Part = Area.Intersected(Bounds);
            if (Part.Width() <= 0 || Part.Height() <= 0)
                continue;
            PutArea(*Picture, Part);
            if (Overlay || FLayerShown)
                PutLayer(Overlay, Picture->Size(), Part);
        }
    }

    // The layer is a canvas of its own: the picture's stays as it is.
    void ShowOverlayNow(const std::vector<TRect>& Areas) override
    {
        const TBitmap* Picture = FImage.Picture();
        if (!Picture || Picture->IsNull())
            return;
        const TBitmap* Overlay = FImage.Overlay();
        if (Overlay && Overlay->Size() != Picture->Size())
            Overlay = nullptr;
        for (const TRect& Area : Areas)
            if (const TRect Part = Area.Intersected(Picture->Rect()); !Part.IsEmpty())
                PutLayer(Overlay, Picture->Size(), Part);
    }

    // The whole control is to be painted when the loop next runs, as when
    // its window is first shown.
    void Expose()
    {
        FExposed = true;
        // The canvas may have been emptied (a new size): every pixel goes to it again.
        FFront.clear();
        PictureChanged();
    }

    // The deferred paint that PictureChanged or Expose asked for is due.
    void PaintDeferred()
    {
        FPaintPending = false;
        std::vector<TRect> Areas = FImage.TakeDeferredPaint();
        if (std::exchange(FExposed, false))
            Areas.assign(1, TRect{0, 0, FImage.Width(), FImage.Height()});
        if (!Areas.empty())
            PaintAreas(Areas);
    }

private:
    void PaintAreas(const std::vector<TRect>& Areas)
    {
        FAreas = Areas;
        FImage.HandlePaint();
        FAreas.clear();
    }

    // The picture's pixels over Area, when they are not on the canvas already:
    // a change of the overlay alone paints the picture under it unchanged.
    void PutArea(const TBitmap& Picture, const TRect& Area)
    {
        const std::size_t Width = static_cast<std::size_t>(Picture.Width());
        if (FFront.size() != Width * Picture.Height())
            FFront.assign(Width * Picture.Height(), 0u);
        std::uint32_t Changed = 0;
        for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
            const TPixel* Row = Picture.ScanLine(Y);
            std::uint32_t* Out = FFront.data() + Y * Width;
            for (int X = Area.Left; X < Area.Right; ++X) {
                const std::uint32_t Pixel = CanvasPixel(Row[X]);
                Changed |= Out[X] ^ Pixel;
                Out[X] = Pixel;
            }
        }
        if (Changed != 0)
            JsShowPixels(Handle(), FFront.data(), Picture.Width(), Picture.Height(), Area.Left, Area.Top,
                         Area.Width(), Area.Height());
    }

    // The overlay's pixels over Area, or transparent ones without an overlay.
    void PutLayer(const TBitmap* Overlay, TSize Size, const TRect& Area)
    {
        const std::size_t Width = static_cast<std::size_t>(Size.Width);
        FLayerFront.resize(Width * Size.Height);
        for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
            std::uint32_t* Out = FLayerFront.data() + Y * Width;
            if (!Overlay) {
                std::fill(Out + Area.Left, Out + Area.Right, 0u);
                continue;
            }
            const TPixel* Row = Overlay->ScanLine(Y);
            for (int X = Area.Left; X < Area.Right; ++X)
                Out[X] = (Row[X] >> 24) == 0 ? 0u : CanvasPixel(Row[X]);
        }
        JsShowLayer(Handle(), FLayerFront.data(), Size.Width, Size.Height, Area.Left, Area.Top, Area.Width(),
                    Area.Height());
        // Once the whole layer is transparent again it needs no more painting.
        FLayerShown = Overlay || Area != TRect{0, 0, Size.Width, Size.Height};
    }

    TImage& FImage;
    std::vector<TRect> FAreas;
    std::vector<std::uint32_t> FFront;
    std::vector<std::uint32_t> FLayerFront;
    bool FLayerShown = false;
    bool FPaintPending = false;
    bool FExposed = false;
};

class TWebFormBackend : public TWebControlBackend<TFormBackend> {
public:
    explicit TWebFormBackend(TForm& Form) : TWebControlBackend(Form, "form"), FForm(Form) {}

    void Show() override
    {
        TabOrderChanged();
        JsShow(Handle());
        ForEachControl(FForm, [](const TControl& Control) {
            if (auto* Image = dynamic_cast<TWebImageBackend*>(Control.Backend()))
                Image->Expose();
        });
    }
    void Close() override
    {
        FClosed = true;
        JsClose(Handle());
    }
    bool Closed() const { return FClosed; }
    void SetBusy(bool Busy) override { JsSetBusy(Handle(), Busy); }

    // Tab positions 1, 2, ... along the core's tab sequence; 0 takes a
    // control out of it.
    void TabOrderChanged() override
    {
        ForEachControl(FForm, [](const TControl& Control) { JsSetTabPosition(HandleOf(Control), 0); });
        int Position = 0;
        for (const TControl* Control : TabSequence(FForm))
            JsSetTabPosition(HandleOf(*Control), ++Position);
    }

private:
    TForm& FForm;
    bool FClosed = false;
};

// A handler that started a step, measured until the step has ended.
struct TRunning {
    int Kind = 0;
    double StartMs = 0;
};
TRunning Running;

void StepOver(const TForm& Form)
{
    if (Running.Kind != 0 && !Form.Busy())
        JsHandled(std::exchange(Running.Kind, 0), Running.StartMs);
}

void Handle(const TWebEvent& Event);

void Dispatch(const TWebEvent& Event)
{
    const auto Found = ControlsByHandle().find(Event.Handle);
    if (Found == ControlsByHandle().end())
        return;
    TControl* Control = Found->second;
    switch (Event.Kind) {
    case weClick:
        if (auto* Button = dynamic_cast<TButton*>(Control))
            Button->Click();
        break;
    case weItem:
        if (auto* Group = dynamic_cast<TRadioGroup*>(Control))
            Group->ItemClicked(Event.Index);
        break;
    case weCheck:
        if (auto* Box = dynamic_cast<TCheckBox*>(Control))
            Box->UserChecked(Event.Index != 0);
        break;
    case wePaint:
        if (auto* Image = dynamic_cast<TWebImageBackend*>(Control->Backend()))
            Image->PaintDeferred();
        break;
    case weMove:
        if (auto* Bar = dynamic_cast<TTrackBar*>(Control))
            Bar->UserMoved(Event.Index);
        break;
    case weTrackKey:
        if (auto* Bar = dynamic_cast<TTrackBar*>(Control))
            TrackKeyPressed(*Bar, Event.Index);
        break;
    case wePointer:
        if (auto* Image = dynamic_cast<TImage*>(Control))
            Image->PointerEvent(static_cast<TImage::TPointer>(Event.Index), TPoint{Event.X, Event.Y});
        break;
    case weEscape:
        if (auto* Form = dynamic_cast<TForm*>(Control))
            Form->EscapePressed();
        break;
    case weHeldClick:
    case weHeldKey: {
        // The form holds it with the rest of its actions; given as the step
        // ended, it acts at once.
        auto Act = [Event] {
            TWebEvent Made;
            if (JsReplay(&Event, &Made))
                Handle(Made);
        };
        if (!Control->HeldByForm(Act))
            Act();
        break;
    }
    default:
        break;
    }
}

// Dispatches Event, its handler measured (until its step has ended, when
// it starts one).
void Handle(const TWebEvent& Event)
{
    const auto Found = ControlsByHandle().find(Event.Handle);
    const TForm* Form = Found == ControlsByHandle().end() ? nullptr : Found->second->Form();
    if (!Form)
        return;
    StepOver(*Form);
    const bool WasBusy = Form->Busy();
    const double StartMs = emscripten_get_now();
    Dispatch(Event);
    if (!WasBusy && Form->Busy())
        Running = {Event.Kind, StartMs};
    else
        JsHandled(Event.Kind, StartMs);
    StepOver(*Form);
}

} // namespace

std::unique_ptr<TFormBackend> TWebBackend::MakeForm(TForm& Form)
{
    return std::make_unique<TWebFormBackend>(Form);
}

std::unique_ptr<TControlBackend> TWebBackend::MakePanel(TPanel& Panel)
{
    return std::make_unique<TWebControlBackend<TControlBackend>>(Panel, "panel",
                                                                 Panel.BevelOuter() == bvRaised);
}

std::unique_ptr<TControlBackend> TWebBackend::MakeButton(TButton& Button)
{
    return std::make_unique<TWebControlBackend<TControlBackend>>(Button, "button");
}

std::unique_ptr<TRadioGroupBackend> TWebBackend::MakeRadioGroup(TRadioGroup& Group)
{
    return std::make_unique<TWebRadioGroupBackend>(Group);
}

std::unique_ptr<TCheckBoxBackend> TWebBackend::MakeCheckBox(TCheckBox& Box)
{
    return std::make_unique<TWebCheckBoxBackend>(Box);
}

std::unique_ptr<TTrackBarBackend> TWebBackend::MakeTrackBar(TTrackBar& Bar)
{
    return std::make_unique<TWebTrackBarBackend>(Bar);
}

std::unique_ptr<TImageBackend> TWebBackend::MakeImage(TImage& Image)
{
    return std::make_unique<TWebImageBackend>(Image);
}

void DispatchInput(const TForm& Form)
{
    const auto& Page = static_cast<const TWebFormBackend&>(Form.FormBackend());
    StepOver(Form);
    TWebEvent Event;
    while (!Page.Closed() && JsPoll(&Event))
        Handle(Event);
}
