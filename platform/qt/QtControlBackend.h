#pragma once

#include <string>

#include <QAccessible>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "Controls.h"

// How the window shows the form: the form's design coordinates times Scale,
// the form's top-left at Offset in the window's client area. The window's
// size decides it (TQtFormWidget); one to one until the window says otherwise.
struct TFormPlacement {
    double Scale = 1.0;
    QPoint Offset;

    // Where a rectangle of design coordinates lies, with its edges rounded,
    // so that neighbours still meet.
    QRect Place(const TRect& Design) const;
    // A length of design pixels, rounded, at least 1 when Design is.
    int Length(int Design) const;
};

// The placement of the form that Widget lies in: one to one for a widget
// outside a form's window.
TFormPlacement PlacementOf(const QWidget* Widget);

// What every Qt control backend has: the widget it shows the control with.
class TQtWidgetHolder {
public:
    virtual ~TQtWidgetHolder() = default;
    QWidget* Widget() const { return FWidget; }
    // Places the widget by the control's design bounds and the form's
    // placement; the form's own widget calls it on every control when the
    // placement changes.
    virtual void ApplyPlacement() {}

protected:
    explicit TQtWidgetHolder(QWidget* Widget) : FWidget(Widget)
    {
        // Controls made after their window is up show at once; the others
        // show with their window.
        if (Widget->parentWidget() && Widget->parentWidget()->isVisible())
            Widget->show();
    }
    QPointer<QWidget> FWidget;
};

// A backend over one widget, which it owns: geometry, enabled state and tool
// tip go straight to the widget. TInterface is the core's backend interface.
template <typename TInterface> class TQtControlBackend : public TInterface, public TQtWidgetHolder {
public:
    explicit TQtControlBackend(QWidget* Widget) : TQtWidgetHolder(Widget) {}
    ~TQtControlBackend() override { delete FWidget.data(); }

    void SetBounds(const TRect& Bounds) override
    {
        FDesignBounds = Bounds;
        ApplyPlacement();
    }
    // A control on the form itself moves with the form's offset; one inside
    // another control is placed in its parent, scaled only.
    void ApplyPlacement() override
    {
        TFormPlacement Placement = PlacementOf(FWidget);
        if (!FWidget->parentWidget() || FWidget->parentWidget()->parentWidget())
            Placement.Offset = {};
        FWidget->setGeometry(Placement.Place(FDesignBounds));
    }
    void SetEnabled(bool Enabled) override { FWidget->setEnabled(Enabled); }
    bool Focused() const override { return FWidget->hasFocus(); }
    void SetFocus() override { FWidget->setFocus(Qt::OtherFocusReason); }
    // A hint is shown as the tool tip, and told to assistive technology as
    // the control's description, so that it is there without a pointer.
    void SetHint(const std::string& Hint) override
    {
        FWidget->setToolTip(QString::fromStdString(Hint));
        FWidget->setAccessibleDescription(QString::fromStdString(Hint));
    }
    void SetAccessibleName(const std::string& Name) override
    {
        FWidget->setAccessibleName(QString::fromStdString(Name));
    }
    // A new description (what the picture shows after a step) is told to
    // assistive technology at once, for a screen reader to announce.
    void SetDescription(const std::string& Text) override
    {
        FWidget->setAccessibleDescription(QString::fromStdString(Text));
        QAccessibleEvent Changed(FWidget.data(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&Changed);
    }

protected:
    TRect FDesignBounds;
};

// The widget of the control's parent, or none for a top-level control.
QWidget* ParentWidget(const TControl& Control);
