#pragma once

#include <functional>

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A plain panel with a raised one-pixel bevel, or none.
class TPanel : public QFrame {
public:
    enum TBevel { bvNone, bvRaised };
    explicit TPanel(QWidget* Parent, TBevel Bevel = bvRaised);
    // The width of the bevel: children aligned to an edge sit inside it.
    int BorderWidth() const;
};

// A push button that carries a number, so that one handler can serve several.
class TButton : public QPushButton {
public:
    TButton(const QString& Caption, int Tag, QWidget* Parent);
    int Tag() const { return FTag; }

private:
    int FTag;
};

// A framed group of radio items laid out in columns. OnClick runs only when
// the user picks an item that was not already chosen.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& Caption, const QStringList& Items, int Columns, QWidget* Parent);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    QRadioButton* Item(int Index) const;
    std::function<void()> OnClick;

private:
    QButtonGroup* FGroup;
    int FItemIndex = -1;
};
