#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Graphics.h"

// The form's controls as the lesson uses them: geometry, caption, enabled,
// tag, hint, tab order, clicks. The state lives here; a backend (the
// library a program links: platform/qt or platform/web) shows it with the
// toolkit's own widgets and reports the user's actions back through the
// calls marked "for the backend". Texts are UTF-8.

class TControl;
class TWinControl;
class TForm;
class TPanel;
class TButton;
class TRadioGroup;
class TCheckBox;
class TTrackBar;
class TImage;

// What a backend does for one control: mirror its state on the screen.
// SetBounds is called when the backend is attached to its new control; every
// setter is called at each change after that. A new control is enabled, with
// no caption, no hint and empty bounds.
class TControlBackend {
public:
    virtual ~TControlBackend() = default;
    // Relative to the parent's client area. For a form: its client size
    // (Left and Top 0); where the window stands on the screen is the backend's.
    virtual void SetBounds(const TRect& Bounds) = 0;
    // A form's caption is its title.
    virtual void SetCaption(const std::string&) {}
    virtual void SetEnabled(bool) {}
    // A non-empty hint is shown as the control's tool tip.
    virtual void SetHint(const std::string&) {}
    // What assistive technology calls the control, where its caption does
    // not name it (a picture), and what it says of it beyond its hint (what
    // a picture shows now): a change of either is announced.
    virtual void SetAccessibleName(const std::string&) {}
    virtual void SetDescription(const std::string&) {}
    // The control takes the user's input at once while a step runs, where
    // the form holds all other input until the step has ended (see
    // TControl::ActsDuringStep). Off for a new control.
    virtual void SetActsDuringStep(bool) {}
    // A button: the key (a capital letter, or 0 for none) that clicks it
    // wherever the focus is in its window, with no modifier held.
    virtual void SetShortcutKey(char) {}
    // Whether the control has the keyboard focus in its window, and gives
    // it the focus.
    virtual bool Focused() const { return false; }
    virtual void SetFocus() {}
};

class TFormBackend : public TControlBackend {
public:
    virtual void Show() = 0;
    // Takes the window off the screen for good; the form has agreed to close.
    virtual void Close() = 0;
    // True while a step runs (see TForm::Busy), false when it has ended.
    // The user's input meanwhile still goes to the controls as it comes;
    // the form holds what is not to act during a step. A backend whose
    // toolkit would drop input meanwhile (a click on a control disabled
    // until the step ends) hands it to the form as the control's action.
    virtual void SetBusy(bool Busy) = 0;
    // TabOrder or TabStop changed somewhere on the form (TabSequence).
    virtual void TabOrderChanged() {}
    // Runs Action when the window's event loop next turns, after what it
    // has in hand (at once where there is no such loop); never once the
    // window is gone.
    virtual void Later(std::function<void()> Action) { Action(); }
};

class TRadioGroupBackend : public TControlBackend {
public:
    virtual void SetItems(const std::vector<std::string>& Items, int Columns) = 0;
    // -1: none checked.
    virtual void SetItemIndex(int Index) = 0;
};

class TCheckBoxBackend : public TControlBackend {
public:
    virtual void SetChecked(bool Checked) = 0;
};

class TTrackBarBackend : public TControlBackend {
public:
    virtual void SetRange(int Min, int Max) = 0;
    virtual void SetPosition(int Position) = 0;
    // The value as it stands beside the bar ("120°"), and as assistive
    // technology says it (a sentence).
    virtual void SetValueText(const std::string&) {}
    virtual void SetAccessibleValue(const std::string&) {}
};

class TImageBackend : public TControlBackend {
public:
    // Drawing changed the picture: call TImage::TakeDeferredPaint when the
    // window next handles its events, and paint what it returns.
    virtual void PictureChanged() = 0;
    // The picture as it is now is a whole frame, to be shown at least over
    // Areas (which may be empty): the backend keeps it as it is and shows
    // it once the program has returned to the window's loop, at most once a
    // display frame, the last whole one; the painting runs
    // TImage::HandlePaint.
    virtual void RepaintNow(const std::vector<TRect>& Areas) = 0;
    // Called by TImage::Paint, inside HandlePaint: puts the picture's bitmap
    // on the screen over the area being painted, and over it the opaque
    // pixels of the overlay, if there is one (TImage::Overlay).
    virtual void ShowPicture() = 0;
    // Shows the overlay's pixels over Areas now, over the picture as the
    // screen shows it (as the last paint left it): drawing since then stays
    // off the screen. A backend with no screen shows nothing.
    virtual void ShowOverlayNow(const std::vector<TRect>& Areas) { (void)Areas; }
};

// Makes a backend for each control: one per platform (platform/qt,
// platform/web, platform/null). A program's main hands the one it runs on to
// the core with TBackendInUse before it makes any control.
class TBackendFactory {
public:
    virtual ~TBackendFactory() = default;
    virtual std::unique_ptr<TFormBackend> MakeForm(TForm& Form) = 0;
    virtual std::unique_ptr<TControlBackend> MakePanel(TPanel& Panel) = 0;
    virtual std::unique_ptr<TControlBackend> MakeButton(TButton& Button) = 0;
    virtual std::unique_ptr<TRadioGroupBackend> MakeRadioGroup(TRadioGroup& Group) = 0;
    virtual std::unique_ptr<TCheckBoxBackend> MakeCheckBox(TCheckBox& Box) = 0;
    virtual std::unique_ptr<TTrackBarBackend> MakeTrackBar(TTrackBar& Bar) = 0;
    virtual std::unique_ptr<TImageBackend> MakeImage(TImage& Image) = 0;
};

// While one lives, the controls made take their backends from Factory; the
// one made before it is in use again when it ends. A control made with no
// factory in use is a fault of the program, reported by std::logic_error.
class TBackendInUse {
public:
    explicit TBackendInUse(TBackendFactory& Factory);
    ~TBackendInUse();
    TBackendInUse(const TBackendInUse&) = delete;
    TBackendInUse& operator=(const TBackendInUse&) = delete;

    // The factory in use.
    static TBackendFactory& Factory();

private:
    TBackendFactory* FPrevious;
    static inline TBackendFactory* FCurrent = nullptr;
};

// A control: owned by its parent, which frees it.
class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TWinControl* Parent() const { return FParent; }
    // The form the control stands on (itself for a form), or none.
    TForm* Form();

    const TRect& BoundsRect() const { return FBounds; }
    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width(); }
    int Height() const { return FBounds.Height(); }
    void SetBounds(int Left, int Top, int Width, int Height);
    void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    const std::string& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const std::string& Value);
    const std::string& Description() const { return FDescription; }
    void SetDescription(const std::string& Value);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    // Tab goes through a parent's controls by rising TabOrder (ties in
    // creation order), into containers, and stops at those with TabStop.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // While a step runs the form holds the user's input and acts on it once
    // the step has ended; a control that acts during a step takes its
    // input at once instead (a switch of what is shown, say, never one that
    // would start or change the lesson's drawing).
    bool ActsDuringStep() const { return FActsDuringStep; }
    void SetActsDuringStep(bool Value);
    // The user's Action on this control, given to the form: true when the
    // form holds it to act on later (a step runs), false when it is to be
    // acted on now.
    bool HeldByForm(std::function<void()> Action);
    // The keyboard focus: whether the control has it, and takes it (where
    // the window has such a thing; headless never).
    bool Focused() const { return FBackend && FBackend->Focused(); }
    void SetFocus()
    {
        if (FBackend)
            FBackend->SetFocus();
    }

    // For the backend.
    TControlBackend* Backend() const { return FBackend.get(); }

protected:
    // Registers with Parent (which may be none); the derived class then
    // attaches its backend.
    TControl(TWinControl* Parent, bool TabStop);
    void AttachBackend(std::unique_ptr<TControlBackend> Backend);
    // Sets the bounds without telling the backend: it reported them.
    void StoreBounds(const TRect& Bounds) { FBounds = Bounds; }
    // Runs after the bounds changed, whoever changed them.
    virtual void BoundsChanged() {}

private:
    void TabOrderChanged();

    TWinControl* FParent;
    std::unique_ptr<TControlBackend> FBackend;
    TRect FBounds;
    std::string FCaption;
    std::string FHint;
    std::string FAccessibleName;
    std::string FDescription;
    bool FEnabled = true;
    bool FActsDuringStep = false;
    bool FTabStop;
    int FTag = 0;
    int FTabOrder = 0;
};

// A control that holds others.
class TWinControl : public TControl {
public:
    // Frees the controls it holds, last created first.
    ~TWinControl() override;
    // In creation order.
    const std::vector<TControl*>& Controls() const { return FControls; }

protected:
    using TControl::TControl;

private:
    friend class TControl;
    std::vector<TControl*> FControls;
};

// The controls Tab reaches, in order, from Root down.
std::vector<TControl*> TabSequence(const TWinControl& Root);

enum TPosition : std::uint8_t { poDesigned, poScreenCenter };

// A top-level window. Its bounds are its client area (Left and Top 0).
class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    void SetClientSize(int Width, int Height) { SetBounds(0, 0, Width, Height); }
    TSize ClientSize() const { return {Width(), Height()}; }
    // Where the window opens: read by the backend when it first shows it.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }

    void Show();
    // Closes the window; asked while the form is busy, it closes once the
    // busy spell has ended.
    void Close();
    // A step runs: the user's input is held, and a close waits for its end.
    bool Busy() const { return FBusy; }
    // The user's Action on control To while busy: true when the form holds
    // it, to act on once the busy spell has ended. None is held by default.
    virtual bool HoldInput(TControl& To, std::function<void()>& Action)
    {
        (void)To;
        (void)Action;
        return false;
    }
    // Runs when the client area changes size, by SetClientSize or by the
    // window system.
    std::function<void()> OnResize;

    // For the backend: the window system resized the client area.
    void Resized(int Width, int Height);
    // For the backend: the window system asks to close the window. True when
    // it may close now; false while busy (it closes when the spell ends).
    bool CloseQuery();
    // A close was asked for while busy and comes when the spell ends.
    bool ClosePending() const { return FCloseRequested; }
    // For the backend: Esc was pressed in the window, and nothing in it
    // took the key.
    virtual void EscapePressed() {}

    TFormBackend& FormBackend() const { return static_cast<TFormBackend&>(*Backend()); }

protected:
    void BoundsChanged() override;
    // Runs when a close is put off because the form is busy.
    virtual void CloseDeferred() {}
    // A busy spell begins and ends (a step runs). When it ends, a close
    // asked for meanwhile happens, and otherwise BusyEnded runs when the
    // window's event loop next turns.
    void BeginBusy();
    void EndBusy();
    // The busy spell has ended and the window stays: input held meanwhile
    // is to be acted on.
    virtual void BusyEnded() {}

private:
    TPosition FPosition = poDesigned;
    bool FBusy = false;
    bool FCloseRequested = false;
    // CloseDeferred runs.
    bool FDeferringClose = false;
};

enum TBevelCut : std::uint8_t { bvNone, bvRaised };

// A plain panel with a raised one-pixel bevel, or none.
class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* Parent, TBevelCut BevelOuter = bvRaised);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    // The width of the bevel: children aligned to an edge sit inside it.
    int BorderWidth() const { return FBevelOuter == bvNone ? 0 : 1; }

private:
    TBevelCut FBevelOuter;
};

// A push button. One handler can serve several buttons by their Tag.
class TButton : public TControl {
public:
    explicit TButton(TWinControl* Parent);
    std::function<void()> OnClick;
    // For the backend (and tests): the user clicked. Runs OnClick when enabled.
    void Click();
    // The key that clicks the button (see TControlBackend::SetShortcutKey).
    char ShortcutKey() const { return FShortcutKey; }
    void SetShortcutKey(char Key);

private:
    char FShortcutKey = 0;
};

// A framed group of radio items laid out in columns, items running down each
// column in turn. OnClick runs only when the user picks an item that was not
// already chosen.
class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TWinControl* Parent);
    const std::vector<std::string>& Items() const { return FItems; }
    int Columns() const { return FColumns; }
    void SetItems(const std::vector<std::string>& Items, int Columns);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    std::function<void()> OnClick;
    // For the backend (and tests): the user picked item Index.
    void ItemClicked(int Index);

private:
    TRadioGroupBackend& GroupBackend() const { return static_cast<TRadioGroupBackend&>(*Backend()); }

    std::vector<std::string> FItems;
    int FColumns = 1;
    int FItemIndex = -1;
};

// A check box with its caption beside it. OnClick runs when the user changes
// it; SetChecked runs no handler.
class TCheckBox : public TControl {
public:
    explicit TCheckBox(TWinControl* Parent);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    std::function<void()> OnClick;
    // For the backend: the user set the box to Checked (by a click or a key,
    // which the toolkit has already shown). Runs OnClick when the box is
    // enabled and its state changes; otherwise the box shows its state again.
    void UserChecked(bool Checked);
    // For tests: a click on the box.
    void Click() { UserChecked(!FChecked); }

private:
    TCheckBoxBackend& BoxBackend() const { return static_cast<TCheckBoxBackend&>(*Backend()); }

    bool FChecked = false;
};

// The keys a track bar takes as moves of its own.
enum class TTrackKey : std::uint8_t { Left, Right, PageUp, PageDown, Home, End };

// A horizontal bar with a thumb, valued in whole numbers from Min to Max,
// its value written beside it. OnChange runs when the user moves it (a drag,
// a click, a key), not when SetPosition does.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TWinControl* Parent);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetRange(int Min, int Max);
    int Position() const { return FPosition; }
    // Held within the range.
    void SetPosition(int Value);
    const std::string& ValueText() const { return FValueText; }
    void SetValueText(const std::string& Value);
    const std::string& AccessibleValue() const { return FAccessibleValue; }
    void SetAccessibleValue(const std::string& Value);
    // Positions to one of the numbers assistive technology reads as the
    // bar's value where it reads a number (1: the position itself; 1000:
    // a bar in thousandths reads 0.5 at 500).
    int PositionsPerUnit() const { return FPositionsPerUnit; }
    void SetPositionsPerUnit(int Value) { FPositionsPerUnit = Value > 0 ? Value : 1; }
    std::function<void()> OnChange;
    // Where a key moves the thumb from Position (Shift held or not); none
    // leaves the key to the bar's own handling. Unset: every key is the bar's.
    std::function<std::optional<int>(TTrackKey Key, bool Shift, int Position)> OnKey;

    // For the backend (and tests): the user moved the thumb to Position.
    // Runs OnChange when the bar is enabled and the position changes.
    void UserMoved(int Position);
    // For the backend (and tests): Key was pressed on the bar. True when
    // OnKey took it (and the thumb moved as it said).
    bool KeyPressed(TTrackKey Key, bool Shift);

private:
    TTrackBarBackend& BarBackend() const { return static_cast<TTrackBarBackend&>(*Backend()); }

    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    std::string FValueText;
    std::string FAccessibleValue;
    int FPositionsPerUnit = 1;
};
