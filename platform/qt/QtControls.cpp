// The Qt backend of the form's controls: one widget per control, mirroring
// the core's state, and the user's actions reported back to the core.

#include <algorithm>
#include <cmath>

#include <QAccessibleValueChangeEvent>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QWidget>
#include <QWindow>

#include "QtBackend.h"
#include "QtControlBackend.h"
#include "QtFonts.h"

namespace {

// The window's font: every caption is in the Mincho face at 12 pixels.
QFont FormFont()
{
    QFont Font = MinchoFont();
    // Sized in pixels because UpdatePlacement reads the size back with pixelSize(), which gives -1
    // for a font sized in points.
    Font.setPixelSize(12);
    return Font;
}

// ---- The form ----

// The window shows the form whole at the largest scale that fits its client
// area, aspect kept, centred between margins of the window's background. The
// form keeps its design size and its controls their design places: each
// control's widget is placed and its text sized at the scale, so the lesson's
// layout and its picture's pixel origin stay as designed at any window size.
class TQtFormWidget : public QWidget {
public:
    explicit TQtFormWidget(TForm& Form) : FForm(Form) {}

    // Each control's backend reads this through PlacementOf, so it has to hold the new placement
    // before any control is placed again.
    const TFormPlacement& Placement() const { return FPlacement; }

    // The placement for the window's present size; every control is placed
    // again when it changes.
    void UpdatePlacement()
    {
        const TFormPlacement Placement = PlacementFor(size());
        // The exact comparison of doubles is enough, as the same sizes give the same quotient. At
        // the design size the result equals the initial one to one placement, so neither the font
        // nor the controls are touched here.
        if (Placement.Scale == FPlacement.Scale && Placement.Offset == FPlacement.Offset)
            return;
        // Stored before the controls are placed: their ApplyPlacement asks PlacementOf, which
        // returns this field, and would otherwise use the old scale.
        FPlacement = Placement;
        QFont Font = FormFont();
        // Scaled from the 12 pixels of a fresh FormFont, not from the widget's current font, so
        // repeated resizes add up no rounding error. At scale 1.5 the text is 18 pixels.
        Font.setPixelSize(FPlacement.Length(Font.pixelSize()));
        setFont(Font);
        PlaceControls(FForm);
    }

protected:
    void resizeEvent(QResizeEvent* Event) override
    {
        QWidget::resizeEvent(Event);
        UpdatePlacement();
    }
    void closeEvent(QCloseEvent* Event) override
    {
        // Reached by the user's closing of the window and by the backend's Close() alike, since
        // QWidget::close sends this event. Ignoring the event keeps the window open.
        if (!FForm.CloseQuery()) {
            Event->ignore();
            return;
        }
        QWidget::closeEvent(Event);
    }

private:
    TFormPlacement PlacementFor(QSize Client) const
    {
        const int DesignWidth = FForm.Width();
        const int DesignHeight = FForm.Height();
        // Guards the divisions below and keeps an empty client area from giving a scale of zero;
        // the form then counts as one to one with no offset.
        if (DesignWidth <= 0 || DesignHeight <= 0 || Client.isEmpty())
            return {};
        TFormPlacement Placement;
        // The smaller ratio wins, so that both sides fit. A 640 by 480 form in a 1000 by 600
        // client area has ratios 1.5625 and 1.25; at 1.25 it takes 800 by 600 and is offset by 100
        // across and 0 down.
        Placement.Scale = std::min(static_cast<double>(Client.width()) / DesignWidth,
                                   static_cast<double>(Client.height()) / DesignHeight);
        // Offset is still zero here; only the size of the result is used, rounded the same way as
        // the controls' edges.
        const QRect Form = Placement.Place(TRect::FromSize(0, 0, DesignWidth, DesignHeight));
        Placement.Offset = {(Client.width() - Form.width()) / 2, (Client.height() - Form.height()) / 2};
        return Placement;
    }

    static void PlaceControls(const TWinControl& Parent)
    {
        // Walks the whole tree, since a control inside a panel is scaled too. The form itself is
        // not placed: its window's size is the input to all this.
        for (TControl* Child : Parent.Controls()) {
            // A cast across from the core's interface to the holder class beside it, which needs
            // dynamic_cast. A null backend gives null and is passed over.
            if (auto* Holder = dynamic_cast<TQtWidgetHolder*>(Child->Backend()))
                Holder->ApplyPlacement();
            if (const auto* Container = dynamic_cast<const TWinControl*>(Child))
                PlaceControls(*Container);
        }
    }

    // Esc that no control took (full screen takes it first, to leave).
    void keyPressEvent(QKeyEvent* Event) override
    {
        // Escape with a modifier such as Shift does not count and goes to the base class with the
        // other keys.
        if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
            FForm.EscapePressed();
            Event->accept();
            return;
        }
        QWidget::keyPressEvent(Event);
    }

    TForm& FForm;
    TFormPlacement FPlacement;
};

// While a step runs: the mouse and keyboard input given to the window's
// controls, but for those that act during a step, is handed to the form as
// actions of the control it was given to, each to be delivered to the same
// widget, at the same place on it, when the form acts on it. The toolkit
// does not see it meanwhile: no button shows a press, no focus moves, and a
// control disabled until the step ends still takes the click given to it.
// A press's whole gesture goes with the press: held with it, or through at
// once when it began on a live control.
class TQtStepInput : public QObject {
public:
    explicit TQtStepInput(TForm& Form) : FForm(Form) { qApp->installEventFilter(this); }
    ~TQtStepInput() override { qApp->removeEventFilter(this); }
    TQtStepInput(const TQtStepInput&) = delete;
    TQtStepInput& operator=(const TQtStepInput&) = delete;

protected:
    bool eventFilter(QObject* Receiver, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // As the window system gives it to the window, before the toolkit
            // picks the widget under it (and gives that the focus).
            if (Receiver->isWindowType() &&
                Receiver == static_cast<QObject*>(QtWidget(FForm)->windowHandle()))
                return Mouse(nullptr, static_cast<QMouseEvent&>(*Event));
            // Or given to a widget of the window directly.
            if (Receiver->isWidgetType() && static_cast<QWidget*>(Receiver)->window() == QtWidget(FForm))
                return Mouse(static_cast<QWidget*>(Receiver), static_cast<QMouseEvent&>(*Event));
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (Receiver->isWidgetType() && static_cast<QWidget*>(Receiver)->window() == QtWidget(FForm))
                return Key(*static_cast<QWidget*>(Receiver), static_cast<QKeyEvent&>(*Event));
            return false;
        default:
            return false;
        }
    }

private:
    // Event, given to the window (Given none) or to the widget Given.
    bool Mouse(QWidget* Given, const QMouseEvent& Event)
    {
        QWidget* Window = QtWidget(FForm);
        const bool Starts =
            Event.type() == QEvent::MouseButtonPress || Event.type() == QEvent::MouseButtonDblClick;
        QWidget* Target = FGesture;
        if (Starts && !FGesture) {
            Target = Given ? Given : Window->childAt(Event.position().toPoint());
            TControl* Control = Target ? ControlOf(Target) : nullptr;
            // The picture hands the pointer to the form itself.
            FLive = !Control || Control->ActsDuringStep() || dynamic_cast<TImage*>(Control);
            FGesture = Target;
        }
        const bool Ends = Event.type() == QEvent::MouseButtonRelease && Event.buttons() == Qt::NoButton;
        if (!FGesture || FLive) {
            if (Ends)
                FGesture = nullptr;
            return false;
        }
        if (Ends)
            FGesture = nullptr;
        if (!Target)
            return true;
        TControl* Control = ControlOf(Target);
        const QPointF At =
            Given ? Target->mapFrom(Given, Event.position()) : Target->mapFrom(Window, Event.position());
        // Where on the widget, as a share of its size then.
        const QPointF Share(At.x() / std::max(Target->width(), 1), At.y() / std::max(Target->height(), 1));
        return Control->HeldByForm([To = QPointer<QWidget>(Target), Type = Event.type(), Share,
                                    Button = Event.button(), Buttons = Event.buttons(),
                                    Modifiers = Event.modifiers()] {
            if (!To || !To->isVisible())
                return;
            if (Type == QEvent::MouseButtonPress)
                for (QWidget* Focus = To; Focus; Focus = Focus->parentWidget()) {
                    if (Focus->isEnabled() && (Focus->focusPolicy() & Qt::ClickFocus)) {
                        Focus->setFocus(Qt::MouseFocusReason);
                        break;
                    }
                    if (Focus->isWindow())
                        break;
                }
            const QPointF Place(Share.x() * To->width(), Share.y() * To->height());
            QMouseEvent Made(Type, Place, To->mapToGlobal(Place), Button, Buttons, Modifiers);
            QCoreApplication::sendEvent(To, &Made);
        });
    }

    bool Key(QWidget& Widget, const QKeyEvent& Event)
    {
        // The window's own keys (Esc, full screen) act at once.
        if (Event.key() == Qt::Key_Escape || Event.key() == Qt::Key_F11)
            return false;
        TControl* Control = ControlOf(&Widget);
        if (!Control || Control->ActsDuringStep())
            return false;
        return Control->HeldByForm([To = QPointer<QWidget>(&Widget), Type = Event.type(), Code = Event.key(),
                                    Modifiers = Event.modifiers(), Text = Event.text(),
                                    Repeat = Event.isAutoRepeat()] {
            if (!To)
                return;
            QKeyEvent Made(Type, Code, Modifiers, Text, Repeat);
            QCoreApplication::sendEvent(To, &Made);
        });
    }

    // The control whose widget is Widget or holds it (the form itself for
    // the window's own widget).
    TControl* ControlOf(QWidget* Widget) const
    {
        for (; Widget; Widget = Widget->parentWidget())
            if (TControl* Control = Find(FForm, Widget))
                return Control;
        return nullptr;
    }
    static TControl* Find(TControl& Control, const QWidget* Widget)
    {
        if (QtWidget(Control) == Widget)
            return &Control;
        if (auto* Container = dynamic_cast<TWinControl*>(&Control))
            for (TControl* Child : Container->Controls())
                if (TControl* Found = Find(*Child, Widget))
                    return Found;
        return nullptr;
    }

    TForm& FForm;
    // The widget a press's gesture began on, and whether it goes through.
    QPointer<QWidget> FGesture;
    bool FLive = false;
};

class TQtFormBackend : public TQtControlBackend<TFormBackend> {
public:
    explicit TQtFormBackend(TForm& Form) : TQtControlBackend(new TQtFormWidget(Form)), FForm(Form)
    {
        // UpdatePlacement sets no font while the placement stays one to one, so the first font has
        // to be set here. Child widgets without a font of their own inherit it.
        Widget()->setFont(FormFont());
        Widget()->setAutoFillBackground(true);
    }

    // The window opens at the form's design size, one to one.
    void SetBounds(const TRect& Bounds) override
    {
        // Only the size is taken; the position in Bounds is not used. Show() centres the window if
        // the form asks for that.
        Widget()->resize(Bounds.Width(), Bounds.Height());
        // Qt puts off the resize event of a hidden widget until it is shown, so the placement is
        // brought up to date here without waiting for it.
        static_cast<TQtFormWidget*>(Widget())->UpdatePlacement();
    }
    void SetCaption(const std::string& Caption) override
    {
        Widget()->setWindowTitle(QString::fromStdString(Caption));
    }

    void Show() override
    {
        // Centred at the first show only, so that a window shown again stays where the user has
        // moved it.
        if (!FShown && FForm.Position() == poScreenCenter)
            PlaceAtScreenCentre();
        FShown = true;
        ApplyTabOrder();
        Widget()->show();
    }

    void Close() override { Widget()->close(); }

    void SetBusy(bool Busy) override
    {
        // The window may still be resized: the form keeps its design size
        // and only the scale it is shown at changes.
        if (Busy)
            FStepInput = std::make_unique<TQtStepInput>(FForm);
        else
            FStepInput.reset();
    }

    void TabOrderChanged() override
    {
        // Before the first show the order is applied then, once.
        if (FShown)
            ApplyTabOrder();
    }

    void Later(std::function<void()> Action) override
    {
        QMetaObject::invokeMethod(Widget(), std::move(Action), Qt::QueuedConnection);
    }

private:
    void PlaceAtScreenCentre()
    {
        if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
            QRect Placed(QPoint(0, 0), Widget()->size());
            // The available area leaves out task bars and docks. The size is that of the client
            // area, without the window's frame.
            Placed.moveCenter(Screen->availableGeometry().center());
            Widget()->move(Placed.topLeft());
        }
    }

    // Tab goes through the core's tab sequence; controls without a tab stop
    // still take the focus when clicked.
    void ApplyTabOrder()
    {
        // The widgets that take the focus, in tab order. For a radio group or a track bar that is
        // not the control's outer widget but the radio buttons or the slider inside it.
        std::vector<QWidget*> Chain;
        for (TControl* Control : TabSequence(FForm)) {
            if (const auto* Group = dynamic_cast<const TRadioGroup*>(Control)) {
                // Item indices run from 0 without gaps, so the first index with no button ends the
                // loop. An empty group adds nothing.
                for (int I = 0; QRadioButton* Item = QtRadioItem(*Group, I); ++I)
                    Chain.push_back(Item);
            } else if (const auto* Bar = dynamic_cast<const TTrackBar*>(Control)) {
                Chain.push_back(QtSlider(*Bar));
            } else {
                Chain.push_back(QtWidget(*Control));
            }
        }
        SetFocusPolicies(FForm);
        // Each call puts the second widget right after the first, so the pairs must be linked from
        // front to back. With fewer than two widgets the loop does not run.
        for (std::size_t I = 1; I < Chain.size(); ++I)
            QWidget::setTabOrder(Chain[I - 1], Chain[I]);
    }

    // Radio buttons and sliders are not handled here: the former keep Qt's own policy, the latter
    // get theirs when the track bar is made.
    static void SetFocusPolicies(const TWinControl& Parent)
    {
        for (TControl* Child : Parent.Controls()) {
            if (const auto* Container = dynamic_cast<const TWinControl*>(Child))
                SetFocusPolicies(*Container);
            else if (dynamic_cast<const TButton*>(Child) || dynamic_cast<const TCheckBox*>(Child))
                QtWidget(*Child)->setFocusPolicy(Child->TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }

    TForm& FForm;
    std::unique_ptr<TQtStepInput> FStepInput;
    bool FShown = false;
};

// ---- Panel, button, radio group, check box ----

class TQtPanelBackend : public TQtControlBackend<TControlBackend> {
public:
    // The parent's backend must exist by now, as ParentWidget looks up its widget; this holds for
    // the other controls below too.
    explicit TQtPanelBackend(TPanel& Panel) : TQtControlBackend(new QFrame(ParentWidget(Panel)))
    {
        auto* Frame = static_cast<QFrame*>(Widget());
        if (Panel.BevelOuter() == bvRaised) {
            Frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            // The bevel and its width are read once, at construction. The line width is in screen
            // pixels and does not follow the form's scale.
            Frame->setLineWidth(Panel.BorderWidth());
        } else {
            Frame->setFrameStyle(QFrame::NoFrame);
        }
    }
};

// Button and shortcut lead to the same TButton::Click. The control is held by reference and has to
// outlive the widget that reports to it.
class TQtButtonBackend : public TQtControlBackend<TControlBackend> {
public:
    explicit TQtButtonBackend(TButton& Button)
        : TQtControlBackend(new QPushButton(ParentWidget(Button))), FButton(Button)
    {
        auto* Push = static_cast<QPushButton*>(Widget());
        Push->setAutoDefault(false);
        // The push button is also the connection's context, so the connection goes when the widget
        // does.
        QObject::connect(Push, &QPushButton::clicked, Push, [&Button] { Button.Click(); });
    }
    void SetCaption(const std::string& Caption) override
    {
        // Qt reads a single ampersand in the text as the mark of a shortcut letter, not as a
        // character to show.
        static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(Caption));
    }
    // A shortcut of the button's own (QAbstractButton::setShortcut) would
    // click it only after its press is shown for a while, and a new caption
    // would take it away; this one clicks at once.
    void SetShortcutKey(char Key) override
    {
        // Deleting null is harmless, and the QPointer turns null by itself, so a zero key just
        // leaves the button without a shortcut.
        delete FShortcut.data();
        if (!Key)
            return;
        // Owned by the push button. With Qt's default context it works wherever the focus is in
        // the active window, but not while the button is hidden or disabled.
        FShortcut = new QShortcut(QKeySequence(QChar(Key)), Widget(), [this] { FButton.Click(); });
        // A key held down clicks once, not once per repeat.
        FShortcut->setAutoRepeat(false);
    }

private:
    TButton& FButton;
    QPointer<QShortcut> FShortcut;
};

// The button group keeps the items exclusive and numbers them by item index; the grid layout puts
// them in place, so the items need no design bounds of their own.
class TQtRadioGroupBackend : public TQtControlBackend<TRadioGroupBackend> {
public:
    explicit TQtRadioGroupBackend(TRadioGroup& Group)
        : TQtControlBackend(new QGroupBox(ParentWidget(Group))), FGroup(new QButtonGroup(Widget()))
    {
        // Made with the widget as parent, the layout installs itself there; ApplyPlacement and
        // SetItems fetch it back through layout() and rely on it being present.
        new QGridLayout(Widget());
        // idClicked comes from clicks, not from setChecked, so an index set by the core is not
        // reported back as the user's choice.
        QObject::connect(FGroup, &QButtonGroup::idClicked, Widget(),
                         [&Group](int Index) { Group.ItemClicked(Index); });
    }
    void ApplyPlacement() override
    {
        TQtControlBackend::ApplyPlacement();
        const TFormPlacement Placement = PlacementOf(Widget());
        // At scale 1.5 the margins are 12, 3, 12 and 6 pixels and the spacing is 3. Length keeps
        // each at 1 or more in a very small window.
        Widget()->layout()->setContentsMargins(Placement.Length(8), Placement.Length(2), Placement.Length(8),
                                               Placement.Length(4));
        Widget()->layout()->setSpacing(Placement.Length(2));
    }
    void SetCaption(const std::string& Caption) override
    {
        static_cast<QGroupBox*>(Widget())->setTitle(QString::fromStdString(Caption));
    }
    void SetItems(const std::vector<std::string>& Items, int Columns) override
    {
        // buttons() returns a list of its own, so deleting in the loop is sound: each button takes
        // itself out of the group and the layout as it goes. The new buttons start unchecked.
        for (QAbstractButton* Old : FGroup->buttons())
            delete Old;
        auto* Layout = static_cast<QGridLayout*>(Widget()->layout());
        const int Count = static_cast<int>(Items.size());
        // Rounded up, so Columns must be at least 1. Five items in two columns give 3 rows: items
        // 0 to 2 fill the first column, 3 and 4 the second. With no items Rows may be 0, but the
        // loop that divides by it does not run.
        const int Rows = (Count + Columns - 1) / Columns;
        for (int I = 0; I < Count; ++I) {
            auto* Button = new QRadioButton(QString::fromStdString(Items[I]), Widget());
            // The id is the item's index, which ItemClicked, SetItemIndex and Item all count on.
            FGroup->addButton(Button, I);
            // Items run down each column in turn.
            Layout->addWidget(Button, I % Rows, I / Rows);
        }
    }
    void SetItemIndex(int Index) override
    {
        if (QAbstractButton* Button = FGroup->button(Index)) {
            Button->setChecked(true);
        } else if (QAbstractButton* Checked = FGroup->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button. An index that matches no
            // item, such as -1, means no choice, so exclusivity is lifted for that one change.
            FGroup->setExclusive(false);
            Checked->setChecked(false);
            FGroup->setExclusive(true);
        }
    }
    // Null for an index without a button, which is how ApplyTabOrder finds the end of the items.
    QRadioButton* Item(int Index) const { return qobject_cast<QRadioButton*>(FGroup->button(Index)); }

private:
    QButtonGroup* FGroup;
};

class TQtCheckBoxBackend : public TQtControlBackend<TCheckBoxBackend> {
public:
    explicit TQtCheckBoxBackend(TCheckBox& Box) : TQtControlBackend(new QCheckBox(ParentWidget(Box)))
    {
        auto* Check = static_cast<QCheckBox*>(Widget());
        QObject::connect(Check, &QCheckBox::clicked, Check,
                         [&Box](bool Checked) { Box.UserChecked(Checked); });
    }
    void SetCaption(const std::string& Caption) override
    {
        static_cast<QCheckBox*>(Widget())->setText(QString::fromStdString(Caption));
    }
    void SetChecked(bool Checked) override { static_cast<QCheckBox*>(Widget())->setChecked(Checked); }
};

// ---- Track bar ----

// The bar's slider: the keys the core takes are its, the rest Qt's own, and
// assistive technology reads the core's sentence as its value.
class TQtTrackSlider : public QSlider {
public:
    TQtTrackSlider(TTrackBar& Bar, QWidget* Parent) : QSlider(Qt::Horizontal, Parent), FBar(Bar)
    {
        // A click on the track beside the thumb moves it as Page Up or Page
        // Down does, where the core says where those go.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int Action) {
            const bool Up = Action == SliderPageStepAdd;
            if ((Up || Action == SliderPageStepSub) && FBar.OnKey)
                if (const auto To = FBar.OnKey(Up ? TTrackKey::PageUp : TTrackKey::PageDown, false, value()))
                    setSliderPosition(*To);
        });
    }
    TTrackBar& Bar() const { return FBar; }

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        static const std::pair<int, TTrackKey> kKeys[] = {
            {Qt::Key_Left, TTrackKey::Left},     {Qt::Key_Right, TTrackKey::Right},
            {Qt::Key_PageUp, TTrackKey::PageUp}, {Qt::Key_PageDown, TTrackKey::PageDown},
            {Qt::Key_Home, TTrackKey::Home},     {Qt::Key_End, TTrackKey::End},
        };
        // The core is asked only when the key matches, and each key is listed once, so a press
        // reaches KeyPressed at most once. If the core declines, the key falls through to QSlider,
        // as do keys not in the table, such as Up and Down.
        for (const auto& [QtKey, Key] : kKeys)
            if (Event->key() == QtKey && FBar.KeyPressed(Key, Event->modifiers() & Qt::ShiftModifier)) {
                Event->accept();
                return;
            }
        QSlider::keyPressEvent(Event);
    }

private:
    TTrackBar& FBar;
};

// What assistive technology is told of the slider: a slider whose value is
// the core's sentence, and which it can set. AT-SPI carries a slider's value
// only as its number, so the sentence is its description too, before the
// hint, as the page's value text and description are read together.
class TQtTrackSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TQtTrackSliderAccessible(TQtTrackSlider* Slider) : QAccessibleWidget(Slider, QAccessible::Slider)
    {
    }
    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    QString text(QAccessible::Text Kind) const override
    {
        const QString Value = QString::fromStdString(Slider()->Bar().AccessibleValue());
        if (Kind == QAccessible::Value)
            return Value;
        if (Kind == QAccessible::Description) {
            const QString Hint = QAccessibleWidget::text(Kind);
            if (Value.isEmpty() || Hint.isEmpty())
                return Value + Hint;
            return Value + QLatin1Char('\n') + Hint;
        }
        return QAccessibleWidget::text(Kind);
    }
    // The number in the bar's own unit (the level k, not its thousandths).
    QVariant currentValue() const override { return Spoken(Slider()->value()); }
    void setCurrentValue(const QVariant& Value) override
    {
        Slider()->Bar().UserMoved(static_cast<int>(std::lround(Value.toDouble() * PerUnit())));
    }
    QVariant maximumValue() const override { return Spoken(Slider()->maximum()); }
    QVariant minimumValue() const override { return Spoken(Slider()->minimum()); }
    QVariant minimumStepSize() const override { return Spoken(1); }

private:
    int PerUnit() const { return Slider()->Bar().PositionsPerUnit(); }
    QVariant Spoken(int Position) const
    {
        if (PerUnit() == 1)
            return Position;
        return static_cast<double>(Position) / PerUnit();
    }
    TQtTrackSlider* Slider() const { return static_cast<TQtTrackSlider*>(widget()); }
};

QAccessibleInterface* TrackSliderAccessible(const QString& ClassName, QObject* Object)
{
    Q_UNUSED(ClassName);
    // The slider class has no Q_OBJECT macro, so Qt knows it by the name of its base class; the
    // cast tells it from a plain QSlider. Null leaves the object to Qt's other factories, and a
    // returned interface is Qt's to delete.
    if (auto* Slider = dynamic_cast<TQtTrackSlider*>(Object))
        return new TQtTrackSliderAccessible(Slider);
    return nullptr;
}

class TQtTrackBarBackend : public TQtControlBackend<TTrackBarBackend> {
public:
    // The design width of the value beside the bar.
    static constexpr int kValueWidth = 44;

    explicit TQtTrackBarBackend(TTrackBar& Bar)
        : TQtControlBackend(new QWidget(ParentWidget(Bar))), FSlider(NewSlider(Bar, Widget())),
          FValue(new QLabel(Widget()))
    {
        // An interface the toolkit made for the slider before it was whole
        // (or before the factory was there) gives way to the slider's own.
        if (QAccessibleInterface* Made = QAccessible::queryAccessibleInterface(FSlider);
            Made && !dynamic_cast<TQtTrackSliderAccessible*>(Made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made));
        FSlider->setFocusPolicy(Qt::StrongFocus);
        FValue->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        QObject::connect(FSlider, &QSlider::valueChanged, FSlider, [this, &Bar](int Value) {
            if (!FSetting)
                Bar.UserMoved(Value);
        });
    }
    void ApplyPlacement() override
    {
        TQtControlBackend::ApplyPlacement();
        const TFormPlacement Placement = PlacementOf(Widget());
        const int Width = Widget()->width();
        const int ValueWidth = std::min(Placement.Length(kValueWidth), Width);
        FSlider->setGeometry(0, 0, Width - ValueWidth, Widget()->height());
        FValue->setGeometry(Width - ValueWidth, 0, ValueWidth, Widget()->height());
    }
    void SetEnabled(bool Enabled) override { Widget()->setEnabled(Enabled); }
    bool Focused() const override { return FSlider->hasFocus(); }
    void SetFocus() override { FSlider->setFocus(Qt::OtherFocusReason); }
    void SetHint(const std::string& Hint) override
    {
        FSlider->setToolTip(QString::fromStdString(Hint));
        FSlider->setAccessibleDescription(QString::fromStdString(Hint));
    }
    void SetAccessibleName(const std::string& Name) override
    {
        FSlider->setAccessibleName(QString::fromStdString(Name));
    }
    void SetRange(int Min, int Max) override
    {
        const TSetting Setting(FSetting);
        FSlider->setRange(Min, Max);
    }
    void SetPosition(int Position) override
    {
        const TSetting Setting(FSetting);
        FSlider->setValue(Position);
    }
    void SetValueText(const std::string& Text) override { FValue->setText(QString::fromStdString(Text)); }
    void SetAccessibleValue(const std::string&) override
    {
        QAccessibleValueChangeEvent Changed(FSlider, FSlider->value());
        QAccessible::updateAccessibility(&Changed);
        QAccessibleEvent Described(FSlider, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&Described);
    }
    QSlider* Slider() const { return FSlider; }

private:
    static TQtTrackSlider* NewSlider(TTrackBar& Bar, QWidget* Parent)
    {
        static const bool Installed = [] {
            QAccessible::installFactory(TrackSliderAccessible);
            return true;
        }();
        Q_UNUSED(Installed);
        return new TQtTrackSlider(Bar, Parent);
    }

    // True while the core sets the slider: its signal is no user's move.
    class TSetting {
    public:
        // The former value is restored, not false, so a guard inside another does not end the
        // outer one early.
        explicit TSetting(bool& Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
        ~TSetting() { FFlag = FWas; }
        TSetting(const TSetting&) = delete;
        TSetting& operator=(const TSetting&) = delete;

    private:
        bool& FFlag;
        bool FWas;
    };

    // Both are children of the outer widget, which deletes them.
    TQtTrackSlider* FSlider;
    QLabel* FValue;
    bool FSetting = false;
};

} // namespace

QRect TFormPlacement::Place(const TRect& Design) const
{
    // Each edge is rounded by itself and the size is their difference. At scale 1.25, spans 0 to
    // 10 and 10 to 21 become 0 to 13 and 13 to 26. Rounding the second width alone would give 14
    // and run past the next neighbour's edge.
    const auto Edge = [this](int Value) { return static_cast<int>(std::lround(Value * Scale)); };
    const QPoint TopLeft(Edge(Design.Left), Edge(Design.Top));
    const QPoint BottomRight(Edge(Design.Right), Edge(Design.Bottom));
    // The offset is added after rounding, so a control has the same size wherever the form lies in
    // the window.
    return QRect(TopLeft + Offset, QSize(BottomRight.x() - TopLeft.x(), BottomRight.y() - TopLeft.y()));
}

int TFormPlacement::Length(int Design) const
{
    const int Scaled = static_cast<int>(std::lround(Design * Scale));
    // A length of 2 at scale 0.2 rounds to 0 and is raised to 1. The form's font depends on this
    // too, since Qt refuses a pixel size of 0.
    return Design > 0 ? std::max(Scaled, 1) : Scaled;
}

TFormPlacement PlacementOf(const QWidget* Widget)
{
    // window() gives the outermost ancestor, so the depth of nesting does not matter. Widget must
    // not be null.
    if (const auto* Form = dynamic_cast<const TQtFormWidget*>(Widget->window()))
        return Form->Placement();
    return {};
}

QWidget* ParentWidget(const TControl& Control)
{
    // The child widget belongs to its Qt parent as well as to its backend. The holder's QPointer
    // turns null if the parent deletes the child first, so the backend does not delete it twice.
    return Control.Parent() ? QtWidget(*Control.Parent()) : nullptr;
}

QWidget* QtWidget(const TControl& Control)
{
    // The control must have its backend by now. One that is not a Qt widget holder makes the
    // reference cast throw std::bad_cast.
    return dynamic_cast<TQtWidgetHolder&>(*Control.Backend()).Widget();
}

QPushButton* QtButton(const TButton& Button) { return static_cast<QPushButton*>(QtWidget(Button)); }

QGroupBox* QtGroup(const TRadioGroup& Group) { return static_cast<QGroupBox*>(QtWidget(Group)); }

QRadioButton* QtRadioItem(const TRadioGroup& Group, int Index)
{
    // Unchecked cast: it relies on the group's backend having been made by MakeRadioGroup below.
    return static_cast<const TQtRadioGroupBackend&>(*Group.Backend()).Item(Index);
}

QCheckBox* QtCheckBox(const TCheckBox& Box) { return static_cast<QCheckBox*>(QtWidget(Box)); }

QSlider* QtSlider(const TTrackBar& Bar)
{
    return static_cast<const TQtTrackBarBackend&>(*Bar.Backend()).Slider();
}

std::unique_ptr<TTrackBarBackend> TQtBackend::MakeTrackBar(TTrackBar& Bar)
{
    return std::make_unique<TQtTrackBarBackend>(Bar);
}

std::unique_ptr<TFormBackend> TQtBackend::MakeForm(TForm& Form)
{
    return std::make_unique<TQtFormBackend>(Form);
}

std::unique_ptr<TControlBackend> TQtBackend::MakePanel(TPanel& Panel)
{
    return std::make_unique<TQtPanelBackend>(Panel);
}

std::unique_ptr<TControlBackend> TQtBackend::MakeButton(TButton& Button)
{
    return std::make_unique<TQtButtonBackend>(Button);
}

std::unique_ptr<TRadioGroupBackend> TQtBackend::MakeRadioGroup(TRadioGroup& Group)
{
    return std::make_unique<TQtRadioGroupBackend>(Group);
}

std::unique_ptr<TCheckBoxBackend> TQtBackend::MakeCheckBox(TCheckBox& Box)
{
    return std::make_unique<TQtCheckBoxBackend>(Box);
}
