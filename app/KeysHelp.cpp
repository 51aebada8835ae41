/*
 * Builds a dialog that tabulates the form's keys and holds a check box for the single-letter ones.
 * F1 and the form's OnKeysHelp callback both lead to Show(), which raises the open dialog or makes
 * a new one. A file-wide pointer to that dialog keeps it to one at a time.
 */
#include "KeysHelp.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include "FormMain.h"
#include "Texts.h"

namespace {

// Becomes null by itself when the dialog is deleted, which lets Show() tell an open dialog from a
// closed one.
QPointer<QDialog> Shown;

QString Escaped(const std::string& Text) { return QString::fromStdString(Text).toHtmlEscaped(); }

} // namespace

void TKeysHelp::Attach(QWidget& Window, TFormMain& Form)
{
    // Both handlers keep references to Window and Form, so Form must live as long as either can
    // fire.
    auto* Help = new QShortcut(QKeySequence(Qt::Key_F1), &Window);
    QObject::connect(Help, &QShortcut::activated, &Window, [&Window, &Form] { Show(Window, Form); });
    Form.OnKeysHelp = [&Window, &Form] { Show(Window, Form); };
}

void TKeysHelp::Show(QWidget& Window, TFormMain& Form)
{
    if (Shown) {
        Shown->raise();
        Shown->activateWindow();
        return;
    }
    auto* Dialog = new QDialog(&Window);
    // Deletes the dialog on closing; merely hidden, it would keep Shown set, and raise() would not
    // bring it back into view.
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    Dialog->setWindowTitle(QString::fromStdString(TFormMain::KeysHelpTitle()));
    auto* Layout = new QVBoxLayout(Dialog);
    QString Table = QStringLiteral("<table cellspacing=\"4\">");
    for (const TFormMain::TKeyHelp& Key : TFormMain::KeyList(false))
        Table += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                     .arg(Escaped(Key.Keys), Escaped(Key.Action));
    Table += QStringLiteral("</table>");
    auto* List = new QLabel(Table, Dialog);
    List->setTextFormat(Qt::RichText);
    List->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    List->setFocusPolicy(Qt::StrongFocus);
    List->setAccessibleName(QString::fromStdString(TFormMain::KeysHelpTitle()));
    Layout->addWidget(List);
    auto* Single = new QCheckBox(QString::fromStdString(TFormMain::SingleKeysCaption()), Dialog);
    Single->setChecked(Form.SingleKeys());
    // Connected after setChecked(), so that showing the current setting does not set it again.
    QObject::connect(Single, &QCheckBox::toggled, Dialog, [&Form](bool On) { Form.SetSingleKeys(On); });
    Layout->addWidget(Single);
    auto* Buttons = new QDialogButtonBox(Dialog);
    Buttons->addButton(QString::fromUtf8(Tr("閉じる").data(), static_cast<int>(Tr("閉じる").size())),
                       QDialogButtonBox::RejectRole);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
    Shown = Dialog;
    Dialog->show();
}
