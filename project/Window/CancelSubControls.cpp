/*
 * Shared building blocks for the cancellation dialogs: labels, buttons, the title frame and the
 * closing setup. AttachFrame gives the dialog its layout and title strip, the caller fills the
 * returned layout, and FinishDialog then fixes size, direction and lifetime. Both register the
 * CWidgetSupport hub as event filter, which is how the parent gets masked while the dialog is
 * shown.
 */
#include "CancelSubControls.h"

#include "CInnerDialogBase.h"
#include "CPublicFunction.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "LanguageManager.h"

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace cancel_sub {

namespace {

constexpr int kTitleHeight = 35;
constexpr int kButtonHeight = 32;

} // namespace

// The colour comes from the dialog's linkColor property; if that is not set, an invalid QColor is
// passed on.
QString LinkText(const QWidget *dialog, const char *key)
{
    return CPublicFunction::GetLinkText(Tr(key), dialog->property("linkColor").value<QColor>());
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QPushButton *MakeFixedButton(QWidget *parent, const char *name, const QString &text, int minWidth)
{
    QPushButton *button = MakeButton(parent, name, text);
    button->setFixedHeight(kButtonHeight);
    button->setMinimumWidth(minWidth);
    return button;
}

// The dialog must not have a layout yet, since Qt refuses a second one. The new strip is handed
// back through title, which must not be null.
QVBoxLayout *AttachFrame(QDialog *dialog, CWidgetTitle **title)
{
    *title = new CWidgetTitle(dialog);
    (*title)->setMinimumHeight(kTitleHeight);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(*title);
    (*title)->setEnabledMouseDrag(dialog, true);
    dialog->installEventFilter(CWidgetSupport::Instance());
    return layout;
}

void Detach(QDialog *dialog, CWidgetTitle *title)
{
    // From here on a Hide no longer reaches the hub, so a mask still up is removed when the dialog
    // is destroyed.
    dialog->removeEventFilter(CWidgetSupport::Instance());
    title->setEnabledMouseDrag(dialog, false);
}

void FinishDialog(CInnerDialogBase *dialog, CWidgetTitle *title)
{
    // Needs the layout to exist already. SetFixedSize ties the dialog to its size hint, so it
    // follows content changes and cannot be resized by the user.
    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    dialog->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    title->setEnabledMouseDrag(dialog, true);
    // Closing deletes the dialog, so it must be allocated on the heap and not used afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Installing the same filter twice does not duplicate it; Qt only moves it to the front.
    dialog->installEventFilter(CWidgetSupport::Instance());
}

void ShowCodeDialog(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo)
{
    emit CWidgetSupport::Instance()->signalShowCancelSubWindow(QString(),
                                                               QVariant::fromValue(cancelInfo));
}

} // namespace cancel_sub
