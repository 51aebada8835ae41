#pragma once

#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "Controls.h"
#include "InputHold.h"

// What every Qt control backend has: the widget it shows the control with.
class TQtWidgetHolder {
public:
    virtual ~TQtWidgetHolder() = default;
    QWidget* Widget() const { return FWidget; }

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
        FWidget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    }
    void SetEnabled(bool Enabled) override { FWidget->setEnabled(Enabled); }
    void SetHint(const std::string& Hint) override { FWidget->setToolTip(QString::fromStdString(Hint)); }
    void SetActsDuringStep(bool Live) override { ::SetActsDuringStep(*FWidget, Live); }
};

// The widget of the control's parent, or none for a top-level control.
QWidget* ParentWidget(const TControl& Control);
