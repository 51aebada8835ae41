/*
 * Holds the state of the controls and passes it on to backends that show it. Setters called by the
 * program update the field and then the backend, without running OnClick or OnChange; what the
 * user does comes in through Click, ItemClicked, UserChecked, UserMoved and KeyPressed, which run
 * the handlers. While the form is busy with a step, these offer their action to the form through
 * HeldByForm and leave the state alone if it is taken. A backend factory must be in place through
 * TBackendInUse before any control is made.
 */
#include "Controls.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// ---- TBackendInUse ----

TBackendInUse::TBackendInUse(TBackendFactory& Factory) : FPrevious(FCurrent) { FCurrent = &Factory; }

// Puts back the factory that was current before, so nested choices must end in the reverse order
// of their making.
TBackendInUse::~TBackendInUse() { FCurrent = FPrevious; }

TBackendFactory& TBackendInUse::Factory()
{
    if (!FCurrent)
        throw std::logic_error("a control was made before the program chose its platform backend");
    return *FCurrent;
}

// ---- TControl ----

TControl::TControl(TWinControl* Parent, bool TabStop) : FParent(Parent), FTabStop(TabStop)
{
    if (FParent) {
        // The count before joining the list gives creation order as the default. Numbers can
        // repeat: with 0, 1 and 2 taken and the first control deleted, the next one also gets 2.
        FTabOrder = static_cast<int>(FParent->FControls.size());
        FParent->FControls.push_back(this);
    }
}

TControl::~TControl()
{
    // The backend goes first: its widgets may still refer to the control.
    FBackend.reset();
    if (FParent)
        std::erase(FParent->FControls, this);
}

void TControl::AttachBackend(std::unique_ptr<TControlBackend> Backend)
{
    // Only the bounds are sent to the new backend. Captions, hints and the other settings reach it
    // through their setters, so a backend attached after those calls would not show them.
    FBackend = std::move(Backend);
    FBackend->SetBounds(FBounds);
}

TForm* TControl::Form()
{
    TControl* Control = this;
    while (Control->FParent)
        Control = Control->FParent;
    return dynamic_cast<TForm*>(Control);
}

void TControl::SetBounds(int Left, int Top, int Width, int Height)
{
    const TRect Bounds = TRect::FromSize(Left, Top, std::max(Width, 0), std::max(Height, 0));
    // Stopping on equal bounds also keeps a resize handler that sets the same bounds again from
    // calling itself without end.
    if (Bounds == FBounds)
        return;
    FBounds = Bounds;
    if (FBackend)
        FBackend->SetBounds(FBounds);
    BoundsChanged();
}

void TControl::SetCaption(const std::string& Value)
{
    FCaption = Value;
    if (FBackend)
        FBackend->SetCaption(FCaption);
}

void TControl::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (FBackend)
        FBackend->SetEnabled(FEnabled);
}

void TControl::SetHint(const std::string& Value)
{
    FHint = Value;
    if (FBackend)
        FBackend->SetHint(FHint);
}

void TControl::SetAccessibleName(const std::string& Value)
{
    if (Value == FAccessibleName)
        return;
    FAccessibleName = Value;
    if (FBackend)
        FBackend->SetAccessibleName(FAccessibleName);
}

void TControl::SetDescription(const std::string& Value)
{
    if (Value == FDescription)
        return;
    FDescription = Value;
    if (FBackend)
        FBackend->SetDescription(FDescription);
}

void TControl::SetActsDuringStep(bool Value)
{
    if (Value == FActsDuringStep)
        return;
    FActsDuringStep = Value;
    if (FBackend)
        FBackend->SetActsDuringStep(FActsDuringStep);
}

// True means that the form has taken the action and the caller must return without acting. The
// actions passed in call the same method again, so its checks are made afresh against the state at
// that time. A control without a form is not held.
bool TControl::HeldByForm(std::function<void()> Action)
{
    TForm* Owner = Form();
    return Owner && Owner->Busy() && Owner->HoldInput(*this, Action);
}

void TControl::SetTabOrder(int Value)
{
    FTabOrder = Value;
    TabOrderChanged();
}

void TControl::SetTabStop(bool Value)
{
    FTabStop = Value;
    TabOrderChanged();
}

void TControl::TabOrderChanged()
{
    if (TForm* Owner = Form(); Owner && Owner->Backend())
        Owner->FormBackend().TabOrderChanged();
}

// ---- TWinControl ----

TWinControl::~TWinControl()
{
    // Each child's destructor takes it off this list, which is what ends the loop. Children still
    // listed are deleted here, so they must have been made with new.
    while (!FControls.empty())
        delete FControls.back();
}

namespace {

void AddTabStops(const TWinControl& Parent, std::vector<TControl*>& Sequence)
{
    // Sorts a copy, since the form's own list must keep creation order, which the stable sort uses
    // to settle equal tab orders. A container is not a stop itself: its children take its place,
    // so a panel of order 0 holding A and B beside a button C of order 1 gives A, B, C.
    std::vector<TControl*> Children = Parent.Controls();
    std::stable_sort(Children.begin(), Children.end(),
                     [](const TControl* L, const TControl* R) { return L->TabOrder() < R->TabOrder(); });
    for (TControl* Child : Children) {
        if (const auto* Container = dynamic_cast<const TWinControl*>(Child))
            AddTabStops(*Container, Sequence);
        else if (Child->TabStop())
            Sequence.push_back(Child);
    }
}

} // namespace

std::vector<TControl*> TabSequence(const TWinControl& Root)
{
    std::vector<TControl*> Sequence;
    AddTabStops(Root, Sequence);
    return Sequence;
}

// ---- TForm ----

TForm::TForm() : TWinControl(nullptr, false) { AttachBackend(TBackendInUse::Factory().MakeForm(*this)); }

TForm::~TForm() = default;

void TForm::Show() { FormBackend().Show(); }

void TForm::Close()
{
    if (CloseQuery())
        FormBackend().Close();
}

bool TForm::CloseQuery()
{
    if (Busy()) {
        // Closing now would pull the window from under the step.
        FCloseRequested = true;
        // If CloseDeferred ends the step, EndBusy sees this flag and leaves the closing to the
        // caller, which gets true; otherwise the window would be closed twice. If the step goes
        // on, the request stays set and EndBusy closes the form later.
        FDeferringClose = true;
        CloseDeferred();
        FDeferringClose = false;
        // The step may have ended meanwhile (a paused one runs out): the
        // close then happens now, by the caller's road.
        if (Busy())
            return false;
    }
    return true;
}

void TForm::Resized(int Width, int Height)
{
    const TRect Bounds{0, 0, Width, Height};
    if (Bounds == BoundsRect())
        return;
    // The size came from the window, so it is stored without being sent back to the backend.
    StoreBounds(Bounds);
    BoundsChanged();
}

void TForm::BoundsChanged()
{
    if (OnResize)
        OnResize();
}

void TForm::BeginBusy()
{
    // Busy is a flag and not a count: a second BeginBusy does nothing, and the first EndBusy ends
    // the state for all.
    if (std::exchange(FBusy, true))
        return;
    FormBackend().SetBusy(true);
}

void TForm::EndBusy()
{
    if (!std::exchange(FBusy, false))
        return;
    FormBackend().SetBusy(false);
    // Without a close request, BusyEnded is put off through the backend and skipped if another
    // step has begun by then. With one, the form closes and BusyEnded is not run. FBusy is cleared
    // first, or Close would be deferred again.
    if (!std::exchange(FCloseRequested, false))
        FormBackend().Later([this] {
            if (!FBusy)
                BusyEnded();
        });
    else if (!FDeferringClose)
        Close();
}

// ---- TPanel, TButton, TRadioGroup, TCheckBox ----

TPanel::TPanel(TWinControl* Parent, TBevelCut BevelOuter)
    : TWinControl(Parent, false), FBevelOuter(BevelOuter)
{
    AttachBackend(TBackendInUse::Factory().MakePanel(*this));
}

TButton::TButton(TWinControl* Parent) : TControl(Parent, true)
{
    AttachBackend(TBackendInUse::Factory().MakeButton(*this));
}

void TButton::Click()
{
    // The hold is tried before Enabled is checked, so a held click is judged by whether the button
    // is enabled when it is acted on.
    if (HeldByForm([this] { Click(); }))
        return;
    if (Enabled() && OnClick)
        OnClick();
}

void TButton::SetShortcutKey(char Key)
{
    FShortcutKey = Key;
    Backend()->SetShortcutKey(Key);
}

TRadioGroup::TRadioGroup(TWinControl* Parent) : TControl(Parent, true)
{
    AttachBackend(TBackendInUse::Factory().MakeRadioGroup(*this));
}

void TRadioGroup::SetItems(const std::vector<std::string>& Items, int Columns)
{
    FItems = Items;
    FColumns = std::max(Columns, 1);
    GroupBackend().SetItems(FItems, FColumns);
    // A choice beyond the new list is dropped: with item 3 chosen and only two items left, the
    // index becomes -1, meaning none.
    if (FItemIndex >= static_cast<int>(FItems.size()))
        SetItemIndex(-1);
}

void TRadioGroup::SetItemIndex(int Index)
{
    FItemIndex = Index >= 0 && Index < static_cast<int>(FItems.size()) ? Index : -1;
    GroupBackend().SetItemIndex(FItemIndex);
}

void TRadioGroup::ItemClicked(int Index)
{
    if (Index == FItemIndex || Index < 0 || Index >= static_cast<int>(FItems.size()) || !Enabled())
        return;
    if (HeldByForm([this, Index] {
            ItemClicked(Index);
            GroupBackend().SetItemIndex(FItemIndex);
        })) {
        // The toolkit has shown the pick; the group shows its item until then.
        GroupBackend().SetItemIndex(FItemIndex);
        return;
    }
    // Stored before OnClick, so that the handler reads the new choice from ItemIndex.
    FItemIndex = Index;
    if (OnClick)
        OnClick();
}

TCheckBox::TCheckBox(TWinControl* Parent) : TControl(Parent, true)
{
    AttachBackend(TBackendInUse::Factory().MakeCheckBox(*this));
}

void TCheckBox::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    BoxBackend().SetChecked(FChecked);
}

void TCheckBox::UserChecked(bool Checked)
{
    if (!Enabled() || Checked == FChecked) {
        BoxBackend().SetChecked(FChecked);
        return;
    }
    // Held, the click changes the box as it stands when it is acted on.
    if (HeldByForm([this] {
            // Two clicks held on an unchecked box turn it on and then off. Replaying the value
            // seen at click time would set it on twice and lose the second click.
            UserChecked(!FChecked);
            BoxBackend().SetChecked(FChecked);
        })) {
        BoxBackend().SetChecked(FChecked);
        return;
    }
    FChecked = Checked;
    if (OnClick)
        OnClick();
}

// ---- TTrackBar ----

TTrackBar::TTrackBar(TWinControl* Parent) : TControl(Parent, true)
{
    AttachBackend(TBackendInUse::Factory().MakeTrackBar(*this));
    BarBackend().SetRange(FMin, FMax);
    BarBackend().SetPosition(FPosition);
}

void TTrackBar::SetRange(int Min, int Max)
{
    FMin = Min;
    // A maximum below the minimum leaves a single value: SetRange(5, 2) gives 5 to 5, and the
    // position is then pulled to 5.
    FMax = std::max(Min, Max);
    BarBackend().SetRange(FMin, FMax);
    SetPosition(FPosition);
}

void TTrackBar::SetPosition(int Value)
{
    FPosition = std::clamp(Value, FMin, FMax);
    BarBackend().SetPosition(FPosition);
}

void TTrackBar::SetValueText(const std::string& Value)
{
    if (Value == FValueText)
        return;
    FValueText = Value;
    BarBackend().SetValueText(FValueText);
}

void TTrackBar::SetAccessibleValue(const std::string& Value)
{
    if (Value == FAccessibleValue)
        return;
    FAccessibleValue = Value;
    BarBackend().SetAccessibleValue(FAccessibleValue);
}

void TTrackBar::UserMoved(int Position)
{
    // Clamping comes before the comparison, so a push beyond the end by a thumb already there
    // counts as no move and OnChange stays quiet.
    Position = std::clamp(Position, FMin, FMax);
    if (!Enabled() || Position == FPosition) {
        BarBackend().SetPosition(FPosition);
        return;
    }
    if (HeldByForm([this, Position] {
            UserMoved(Position);
            BarBackend().SetPosition(FPosition);
        })) {
        BarBackend().SetPosition(FPosition);
        return;
    }
    FPosition = Position;
    if (OnChange)
        OnChange();
}

bool TTrackBar::KeyPressed(TTrackKey Key, bool Shift)
{
    if (!OnKey || !Enabled())
        return false;
    // A held key is reported as handled although nothing has moved yet. OnKey is asked only when
    // the action is run, with the position of that moment.
    if (HeldByForm([this, Key, Shift] { KeyPressed(Key, Shift); }))
        return true;
    const std::optional<int> To = OnKey(Key, Shift, FPosition);
    if (!To)
        return false;
    // Goes the same way as a drag, so the target is clamped and OnChange runs only if the position
    // differs.
    UserMoved(*To);
    // The thumb shows where it is, moved or not.
    BarBackend().SetPosition(FPosition);
    return true;
}
