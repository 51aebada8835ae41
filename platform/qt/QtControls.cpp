#include "Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TPanel::TPanel(QWidget* Parent, TBevel Bevel) : QFrame(Parent)
{
    if (Bevel == bvRaised) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

int TPanel::BorderWidth() const { return frameWidth(); }

TButton::TButton(const QString& Caption, int Tag, QWidget* Parent) : QPushButton(Caption, Parent), FTag(Tag)
{
    setAutoDefault(false);
}

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, int Columns, QWidget* Parent)
    : QGroupBox(Caption, Parent), FGroup(new QButtonGroup(this))
{
    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(8, 2, 8, 4);
    Layout->setSpacing(2);
    const int Rows = (static_cast<int>(Items.size()) + Columns - 1) / Columns;
    for (int I = 0; I < Items.size(); ++I) {
        auto* Button = new QRadioButton(Items[I], this);
        FGroup->addButton(Button, I);
        // Items run down each column in turn.
        Layout->addWidget(Button, I % Rows, I / Rows);
    }
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int Index) {
        if (Index == FItemIndex)
            return;
        FItemIndex = Index;
        if (OnClick)
            OnClick();
    });
}

void TRadioGroup::SetItemIndex(int Index)
{
    FItemIndex = Index;
    if (auto* Button = FGroup->button(Index))
        Button->setChecked(true);
}

QRadioButton* TRadioGroup::Item(int Index) const { return qobject_cast<QRadioButton*>(FGroup->button(Index)); }
