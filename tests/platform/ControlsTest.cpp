// The core's controls against a backend that only records what it is told:
// the contract every backend (Qt, the browser) relies on, without a toolkit.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Controls.h"
#include "CorePrint.h"
#include "Image.h"

namespace {

// What the backends were told, in order, as "kind call".
std::vector<std::string> Calls;

// One list serves all backends, which shows the order of calls across controls. The entry holds
// just the kind, so two controls of one kind can't be told apart in it.
void Log(const std::string& Kind, const std::string& Call) { Calls.push_back(Kind + " " + Call); }

// Records the calls every control's backend has; TInterface is the core's
// backend interface of the kind.
template <typename TInterface> class TRecording : public TInterface {
public:
    explicit TRecording(std::string Kind) : FKind(std::move(Kind)) {}
    void SetBounds(const TRect& R) override
    {
        // Written as left, top and size, not as the rectangle's edges: {60, 150, 135, 175} reads
        // "60,150,75x25".
        Log(FKind, "bounds " + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," +
                       std::to_string(R.Width()) + "x" + std::to_string(R.Height()));
    }
    void SetCaption(const std::string& Caption) override { Log(FKind, "caption " + Caption); }
    void SetEnabled(bool Enabled) override { Log(FKind, Enabled ? "enabled" : "disabled"); }
    void SetActsDuringStep(bool Live) override { Log(FKind, Live ? "live" : "held"); }

protected:
    std::string FKind;
};

class TRecordingForm : public TRecording<TFormBackend> {
public:
    TRecordingForm() : TRecording("form") {}
    void Show() override { Log(FKind, "show"); }
    void Close() override { Log(FKind, "close"); }
    void SetBusy(bool Busy) override { Log(FKind, Busy ? "busy" : "idle"); }
};

class TRecordingGroup : public TRecording<TRadioGroupBackend> {
public:
    TRecordingGroup() : TRecording("group") {}
    void SetItems(const std::vector<std::string>& Items, int Columns) override
    {
        // Notes the number of items and not their texts.
        Log(FKind, "items " + std::to_string(Items.size()) + " in " + std::to_string(Columns));
    }
    void SetItemIndex(int Index) override { Log(FKind, "item " + std::to_string(Index)); }
};

class TRecordingCheckBox : public TRecording<TCheckBoxBackend> {
public:
    TRecordingCheckBox() : TRecording("box") {}
    void SetChecked(bool Checked) override { Log(FKind, Checked ? "checked" : "unchecked"); }
};

class TRecordingTrackBar : public TRecording<TTrackBarBackend> {
public:
    TRecordingTrackBar() : TRecording("bar") {}
    void SetRange(int Min, int Max) override
    {
        Log(FKind, "range " + std::to_string(Min) + ".." + std::to_string(Max));
    }
    void SetPosition(int Position) override { Log(FKind, "position " + std::to_string(Position)); }
    void SetValueText(const std::string& Text) override { Log(FKind, "value " + Text); }
};

class TRecordingImage : public TRecording<TImageBackend> {
public:
    explicit TRecordingImage(TImage& Image) : TRecording("image"), FImage(Image) {}
    void PictureChanged() override { Log(FKind, "changed"); }
    // Paints at once, inside the call, so "show picture" follows "repaint" in the list before
    // Repaint returns to the test. The entry gives the number of areas, not where they are.
    void RepaintNow(const std::vector<TRect>& Areas) override
    {
        Log(FKind, "repaint " + std::to_string(Areas.size()));
        FImage.HandlePaint();
    }
    void ShowPicture() override
    {
        Log(FKind, FImage.Overlay() ? "show picture and overlay" : "show picture");
    }

private:
    // Refers to the image without owning it, so the backend must not be used after the image is
    // gone.
    TImage& FImage;
};

// Makes a recorder for each kind of control. Panels and buttons have no calls beyond the common
// ones, so the template itself serves them. The image's recorder alone gets its control, because
// it has to call back into it to paint.
class TRecordingBackend : public TBackendFactory {
public:
    std::unique_ptr<TFormBackend> MakeForm(TForm&) override { return std::make_unique<TRecordingForm>(); }
    std::unique_ptr<TControlBackend> MakePanel(TPanel&) override
    {
        return std::make_unique<TRecording<TControlBackend>>("panel");
    }
    std::unique_ptr<TControlBackend> MakeButton(TButton&) override
    {
        return std::make_unique<TRecording<TControlBackend>>("button");
    }
    std::unique_ptr<TRadioGroupBackend> MakeRadioGroup(TRadioGroup&) override
    {
        return std::make_unique<TRecordingGroup>();
    }
    std::unique_ptr<TCheckBoxBackend> MakeCheckBox(TCheckBox&) override
    {
        return std::make_unique<TRecordingCheckBox>();
    }
    std::unique_ptr<TTrackBarBackend> MakeTrackBar(TTrackBar&) override
    {
        return std::make_unique<TRecordingTrackBar>();
    }
    std::unique_ptr<TImageBackend> MakeImage(TImage& Image) override
    {
        return std::make_unique<TRecordingImage>(Image);
    }
};

class ControlsTest : public ::testing::Test {
protected:
    TRecordingBackend Backend;
    // Declared after Backend because it is built from it: members are made in this order and
    // destroyed in reverse, so the backend is there for as long as it is in use.
    TBackendInUse UsingIt{Backend};
    // Calls is a global and would otherwise carry entries over from the test before.
    void SetUp() override { Calls.clear(); }
    // Hands over the entries and leaves the list empty, so each expectation covers what happened
    // since the last take. Calling it for nothing but that effect drops the calls of the setup.
    std::vector<std::string> TakeCalls() { return std::exchange(Calls, {}); }
};

TEST_F(ControlsTest, TabGoesByTabOrderIntoPanelsAndSkipsControlsWithoutATabStop)
{
    TForm Form;
    auto* Image = new TImage(&Form);
    auto* Panel = new TPanel(&Form);
    auto* Inner = new TPanel(Panel, bvNone);
    auto* Close = new TButton(Inner);
    Close->SetTabStop(false);
    auto* Later = new TButton(Panel);
    auto* Earlier = new TButton(Panel);
    auto* Group = new TRadioGroup(Panel);
    // Made in the order Later, Earlier, Group but numbered 3, 1, 2, so a sequence by creation
    // order would fail.
    Later->SetTabOrder(3);
    Earlier->SetTabOrder(1);
    Group->SetTabOrder(2);
    // Panels are entered but not listed themselves, and the image is missing too without its tab
    // stop having been turned off here.
    EXPECT_EQ(TabSequence(Form), (std::vector<TControl*>{Earlier, Group, Later}));
    EXPECT_EQ(Close->Form(), &Form);
    EXPECT_EQ(Image->Parent(), &Form);
    EXPECT_EQ(Panel->BorderWidth(), 1);
    EXPECT_EQ(Inner->BorderWidth(), 0);
}

TEST_F(ControlsTest, StateReachesTheBackendOnlyWhenItChanges)
{
    TForm Form;
    auto* Button = new TButton(&Form);
    // Drops what the making of the controls sent to their backends.
    TakeCalls();
    Button->SetBounds(60, 150, 75, 25);
    Button->SetBounds(60, 150, 75, 25);
    Button->SetEnabled(true);
    Button->SetEnabled(false);
    Button->SetCaption("ステップ１");
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"button bounds 60,150,75x25", "button disabled",
                                                     "button caption ステップ１"}));
    // Right and bottom follow from position and size: 60 + 75 = 135 and 150 + 25 = 175.
    EXPECT_EQ(Button->BoundsRect(), (TRect{60, 150, 135, 175}));
}

TEST_F(ControlsTest, AClickRunsOnClickOnlyOnAnEnabledButton)
{
    TForm Form;
    auto* Button = new TButton(&Form);
    int Clicks = 0;
    Button->OnClick = [&] { ++Clicks; };
    Button->Click();
    Button->SetEnabled(false);
    Button->Click();
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ControlsTest, RadioGroupReportsOnlyAPickOfAnotherItem)
{
    TForm Form;
    auto* Group = new TRadioGroup(&Form);
    Group->SetItems({"ｓｉｎθ", "ｃｏｓθ"}, 2);
    Group->SetItemIndex(0);
    std::vector<int> Picked;
    Group->OnClick = [&] { Picked.push_back(Group->ItemIndex()); };
    struct TCase {
        int Index;
        bool Enabled;
    };
    // Item 0 is chosen at the start. Of these, the first 1 is a change; the second 1 is the same
    // item, 2 and -1 are out of range, and the first 0 reaches a disabled group. The last 0 is a
    // change again, hence 1 and 0.
    for (const TCase C : {TCase{0, true}, TCase{1, true}, TCase{1, true}, TCase{2, true}, TCase{-1, true},
                          TCase{0, false}, TCase{0, true}}) {
        Group->SetEnabled(C.Enabled);
        Group->ItemClicked(C.Index);
    }
    EXPECT_EQ(Picked, (std::vector<int>{1, 0}));
    // With two items, 5 is no valid index, and the group ends up with none chosen.
    Group->SetItemIndex(5);
    EXPECT_EQ(Group->ItemIndex(), -1);
}

// A form that runs busy spells and holds the actions given to its controls
// meanwhile, as the lesson window does.
class THoldingForm : public TForm {
public:
    using TForm::BeginBusy;
    using TForm::EndBusy;
    std::vector<std::function<void()>> Held;
    int Ended = 0;
    // True means the form has taken the action over and the control must leave it; false means the
    // control acts now. The form's own busy state is not looked at here, so the question has to be
    // put only during a busy spell.
    bool HoldInput(TControl& To, std::function<void()>& Action) override
    {
        if (To.ActsDuringStep())
            return false;
        // Moved from only on this road: when false is returned the caller still has its action to
        // run.
        Held.push_back(std::move(Action));
        return true;
    }

protected:
    // Just counts. The held actions stay in Held, and a test runs them itself.
    void BusyEnded() override { ++Ended; }
};

TEST_F(ControlsTest, CloseAskedWhileBusyHappensWhenTheBusySpellEnds)
{
    THoldingForm Form;
    int Resizes = 0;
    Form.OnResize = [&] { ++Resizes; };
    Form.SetClientSize(300, 200);
    Form.Resized(300, 200);
    Form.Resized(400, 250);
    // SetClientSize counts once, Resized to the same 300 x 200 adds nothing, and 400 x 250 is the
    // second.
    EXPECT_EQ(Resizes, 2) << "a new size by either road, once";
    EXPECT_EQ(Form.ClientSize(), (TSize{400, 250}));
    TakeCalls();
    Form.BeginBusy();
    // Spells don't nest: a second begin is swallowed, and the single EndBusy below ends the spell.
    Form.BeginBusy();
    Form.Close();
    EXPECT_FALSE(Form.CloseQuery()) << "the window system is refused too";
    EXPECT_TRUE(Form.Busy());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"form busy"})) << "one spell, begun once";
    Form.EndBusy();
    EXPECT_FALSE(Form.Busy());
    // The form goes idle first and then carries out the close that had been put off.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"form idle", "form close"}));
    EXPECT_EQ(Form.Ended, 0) << "a closing window acts on nothing held";
    EXPECT_TRUE(Form.CloseQuery());
    EXPECT_TRUE(TakeCalls().empty()) << "a close is carried out once";
    // With no close waiting, the end of a spell reaches BusyEnded as usual.
    Form.BeginBusy();
    Form.EndBusy();
    EXPECT_EQ(Form.Ended, 1);
}

// While the form is busy every road of the user's input to a control that
// does not act during a step is held with the control, the toolkit's own
// showing of it undone; a live control acts at once.
TEST_F(ControlsTest, InputToAControlIsHeldByABusyFormWithTheControl)
{
    THoldingForm Form;
    auto* Button = new TButton(&Form);
    auto* Live = new TButton(&Form);
    Live->SetActsDuringStep(true);
    auto* Group = new TRadioGroup(&Form);
    Group->SetItems({"a", "b"}, 2);
    Group->SetItemIndex(0);
    auto* Box = new TCheckBox(&Form);
    auto* Bar = new TTrackBar(&Form);
    // Steps from the position it is given, which makes visible below at what moment the bar asks
    // it.
    Bar->OnKey = [](TTrackKey, bool, int Position) { return Position + 4; };
    auto* Picture = new TImage(&Form);
    std::vector<std::string> Acted;
    Button->OnClick = [&] { Acted.push_back("button"); };
    Live->OnClick = [&] { Acted.push_back("live"); };
    Group->OnClick = [&] { Acted.push_back("group " + std::to_string(Group->ItemIndex())); };
    Box->OnClick = [&] { Acted.push_back(Box->Checked() ? "box on" : "box off"); };
    Bar->OnChange = [&] { Acted.push_back("bar " + std::to_string(Bar->Position())); };
    Picture->OnPointer = [&](TImage::TPointer, TPoint At) {
        Acted.push_back("picture " + std::to_string(At.X));
    };

    Form.BeginBusy();
    TakeCalls();
    Button->Click();
    Live->Click();
    Group->ItemClicked(1);
    Box->UserChecked(true);
    // The same call again: the box was put back to unchecked after the first, so for the user this
    // is a second click and not a repeat.
    Box->UserChecked(true);
    Bar->UserMoved(30);
    EXPECT_TRUE(Bar->KeyPressed(TTrackKey::Right, false)) << "the key is the bar's, held";
    Picture->PointerEvent(TImage::TPointer::Down, {7, 8});
    EXPECT_EQ(Acted, (std::vector<std::string>{"live"}));
    EXPECT_EQ(Group->ItemIndex(), 0);
    EXPECT_FALSE(Box->Checked());
    EXPECT_EQ(Bar->Position(), 0);
    // Group, box and bar are each told their old state again, the box once per click. The button
    // and the picture have no state to put back, and the held key adds no entry.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"group item 0", "box unchecked", "box unchecked", "bar position 0"}))
        << "what the toolkit showed is undone";
    // One each for the button and the group, two for the box, two for the bar (the move and the
    // key) and one for the picture. The live button acted and is not among them.
    ASSERT_EQ(Form.Held.size(), 7u);
    // Ends the spell before the replay, so that the controls act on their input now.
    Form.EndBusy();
    for (const auto& Action : Form.Held)
        Action();
    // The second click of the box turns it off again, although both calls passed true. The key
    // gives 34 and not 4: its policy runs at the replay, from the 30 the move has set by then.
    EXPECT_EQ(Acted, (std::vector<std::string>{"live", "button", "group 1", "box on", "box off", "bar 30",
                                               "bar 34", "picture 7"}))
        << "in order, each click of the box a click";
}

TEST_F(ControlsTest, PictureComesAtFirstUseAtTheControlsSizeAndKeepsIt)
{
    TImage Image;
    Image.SetBounds(0, 0, 30, 20);
    EXPECT_FALSE(Image.HasPicture());
    EXPECT_EQ(Image.Picture(), nullptr);
    // Asking for the canvas is what makes the picture, at 30 x 20. HasPicture and Picture above
    // only look and make nothing.
    Image.Canvas();
    Image.SetBounds(0, 0, 50, 10);
    ASSERT_NE(Image.Picture(), nullptr);
    EXPECT_EQ(Image.Picture()->Size(), (TSize{30, 20}));
}

TEST_F(ControlsTest, RepaintShowsWhatChangedAndDrawingBetweenFramesWaits)
{
    TImage Image;
    Image.SetBounds(0, 0, 40, 30);
    int Repaints = 0;
    Image.OnRepaint = [&] { ++Repaints; };
    TCanvas& Canvas = Image.Canvas();
    TakeCalls();

    Canvas.MoveTo(2, 2);
    Canvas.LineTo(20, 2);
    Canvas.LineTo(20, 20);
    Image.Repaint();
    // Three calls on the canvas give one "changed" but two areas, one for each line.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"image changed", "image repaint 2", "image show picture"}));
    EXPECT_EQ(Repaints, 1);
    EXPECT_TRUE(Image.TakeDeferredPaint().empty()) << "the repaint took the changes";

    Image.SetFramesOnly(true);
    // Goes on from (20, 20), where the pen was left. The notice still comes while frames only are
    // shown, but the area is held back.
    Canvas.LineTo(5, 25);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"image changed"}));
    EXPECT_TRUE(Image.TakeDeferredPaint().empty()) << "held";
    Image.SetFramesOnly(false);
    // The first notice was answered with nothing, so lifting the hold has to send another, or the
    // line would stay unpainted.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"image changed"})) << "asked for again";
    const std::vector<TRect> Areas = Image.TakeDeferredPaint();
    ASSERT_EQ(Areas.size(), 1u);
    // The last pixel painted is step 14 of 15: x is 20 - 14 = 6 and y is 20 + 14/3, rounded to 25.
    // Right and bottom lie one past the pixels, hence 21 and 26.
    EXPECT_EQ(Areas[0], (TRect{6, 20, 21, 26})) << "from (20, 20) to (6, 25), the end (5, 25) left out";
}

TEST_F(ControlsTest, CheckBoxRunsOnClickOnlyForAUsersChangeOfAnEnabledBox)
{
    TForm Form;
    auto* Box = new TCheckBox(&Form);
    Box->SetCaption("ラベル");
    std::vector<bool> Heard;
    Box->OnClick = [&] { Heard.push_back(Box->Checked()); };
    TakeCalls();
    // (what happens, the box enabled, what the backend is told)
    struct TCase {
        const char* What;
        bool Enabled;
        std::function<void()> Act;
        std::vector<std::string> Told;
    };
    // The cases run in order on the one box, each starting from the state the one before left, so
    // they can't be reordered or dropped singly. The user's change is not told back to the
    // backend; a call that changes nothing, or comes to a disabled box, makes the box send its
    // true state.
    const TCase Cases[] = {
        {"a click checks", true, [&] { Box->Click(); }, {}},
        {"the user's check again changes nothing", true, [&] { Box->UserChecked(true); }, {"box checked"}},
        {"the program clears it, unheard", true, [&] { Box->SetChecked(false); }, {"box unchecked"}},
        {"the same state again is not told", true, [&] { Box->SetChecked(false); }, {}},
        {"a disabled box shows its state again", false, [&] { Box->UserChecked(true); }, {"box unchecked"}},
        {"a key's check", true, [&] { Box->UserChecked(true); }, {}},
    };
    for (const TCase& C : Cases) {
        Box->SetEnabled(C.Enabled);
        // Drops the "enabled" or "disabled" that the line above may have sent.
        TakeCalls();
        C.Act();
        EXPECT_EQ(TakeCalls(), C.Told) << C.What;
    }
    // Only the first and the last case are heard; both leave the box checked.
    EXPECT_EQ(Heard, (std::vector<bool>{true, true}));
    EXPECT_TRUE(Box->Checked());
    EXPECT_EQ(TabSequence(Form), (std::vector<TControl*>{Box})) << "a check box is a tab stop";
}

TEST_F(ControlsTest, ActingDuringAStepIsOffUntilSetAndReachesTheBackendOnChange)
{
    TForm Form;
    auto* Box = new TCheckBox(&Form);
    auto* Button = new TButton(&Form);
    TakeCalls();
    EXPECT_FALSE(Box->ActsDuringStep());
    EXPECT_FALSE(Button->ActsDuringStep());
    Box->SetActsDuringStep(true);
    Box->SetActsDuringStep(true);
    // Off already, so the button's backend is told nothing.
    Button->SetActsDuringStep(false);
    Box->SetActsDuringStep(false);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"box live", "box held"}));
}

TEST_F(ControlsTest, OverlayChangesArePaintedWithThePictureAndHeldAsDrawingIs)
{
    TImage Image;
    Image.SetBounds(0, 0, 40, 30);
    TCanvas& Canvas = Image.Canvas();
    TBitmap Overlay(40, 30);
    Overlay.Fill(0);
    TakeCalls();

    // The image keeps the pointer and not a copy: the bitmap has to live as long as it is set, and
    // drawing into it later needs OverlayChanged to be seen.
    Image.SetOverlay(&Overlay);
    EXPECT_EQ(Image.Overlay(), &Overlay);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"image changed"}));
    EXPECT_EQ(Image.TakeDeferredPaint(), (std::vector<TRect>{{0, 0, 40, 30}}))
        << "shown over the whole picture";

    // A frame: drawing and the overlay change; the repaint paints both and
    // reports drawing's changes only.
    Canvas.MoveTo(2, 2);
    Canvas.LineTo(10, 2);
    Image.OverlayChanged({{20, 20, 25, 25}});
    // An empty list adds no area: the repaint below counts two, the line and the one overlay
    // rectangle.
    Image.OverlayChanged({});
    TakeCalls();
    // Both areas are painted, but just the line's is returned: x from 2 to 9 in row 2, with the
    // end at 10 left out.
    EXPECT_EQ(Image.Repaint(), (std::vector<TRect>{{2, 2, 10, 3}}));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"image repaint 2", "image show picture and overlay"}));

    Image.SetFramesOnly(true);
    Image.OverlayChanged({{1, 1, 4, 4}});
    EXPECT_TRUE(Image.TakeDeferredPaint().empty()) << "held";
    Image.SetFramesOnly(false);
    EXPECT_EQ(Image.TakeDeferredPaint(), (std::vector<TRect>{{1, 1, 4, 4}})) << "asked for again";

    // The whole picture needs painting again, since the overlay may have covered any part of it.
    // It also lets go of the bitmap, which is declared after the image and so destroyed before it.
    Image.SetOverlay(nullptr);
    EXPECT_EQ(Image.Overlay(), nullptr);
    EXPECT_EQ(Image.TakeDeferredPaint(), (std::vector<TRect>{{0, 0, 40, 30}})) << "taken away everywhere";
}

} // namespace

namespace {

TEST_F(ControlsTest, ATrackBarRunsItsHandlerOnlyForTheUsersMovesWithinItsRange)
{
    TForm Form;
    auto* Bar = new TTrackBar(&Form);
    Bar->SetRange(0, 360);
    int Changes = 0;
    Bar->OnChange = [&] { ++Changes; };
    Bar->SetPosition(400);
    EXPECT_EQ(Bar->Position(), 360) << "held within the range";
    EXPECT_EQ(Changes, 0) << "SetPosition is no user's move";
    // Held to 0, the lower end. As the bar stood at 360 this is a real change, and the handler
    // runs.
    Bar->UserMoved(-5);
    EXPECT_EQ(Bar->Position(), 0);
    EXPECT_EQ(Changes, 1);
    // The bar is at 0 already.
    Bar->UserMoved(0);
    EXPECT_EQ(Changes, 1) << "no change, no handler";
    Bar->SetEnabled(false);
    Bar->UserMoved(10);
    EXPECT_EQ(Bar->Position(), 0);
    EXPECT_EQ(Changes, 1);
}

TEST_F(ControlsTest, ATrackBarsKeysGoWhereItsPolicySays)
{
    TForm Form;
    auto* Bar = new TTrackBar(&Form);
    // False tells the backend that the key was not used, so the toolkit's own handling can go
    // ahead.
    EXPECT_FALSE(Bar->KeyPressed(TTrackKey::Right, false)) << "no policy: the bar's own keys";
    // The return type has to be spelled out, as nullopt and an int would give the lambda two
    // different ones.
    Bar->OnKey = [](TTrackKey Key, bool Shift, int From) -> std::optional<int> {
        if (Key == TTrackKey::Home)
            return std::nullopt;
        return From + (Shift ? 1 : 4);
    };
    TakeCalls();
    EXPECT_TRUE(Bar->KeyPressed(TTrackKey::Right, true));
    EXPECT_EQ(Bar->Position(), 1);
    // With a policy the core works out the new position itself, 0 + 1 with Shift held, so the
    // backend must be told to show it.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"bar position 1"}));
    // The policy may decline a single key; the position then stays as it was.
    EXPECT_FALSE(Bar->KeyPressed(TTrackKey::Home, false));
    EXPECT_EQ(Bar->Position(), 1);
}

// A plain TEST on purpose: the fixture above would put a backend in use.
TEST(BackendInUse, AControlMadeWithNoBackendIsReportedNotACrash)
{
    EXPECT_THROW(TButton(nullptr), std::logic_error);
}

} // namespace
