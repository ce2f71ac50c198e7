/*
 * Small helpers that the cancellation dialogs call while they are built and when they move on,
 * resting on two shared objects: the language manager and the window hub.
 */
#include "CCancelSubUI.h"

#include "CInnerDialogBase.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "LanguageManager.h"

#include <QLayout>
#include <QPushButton>

namespace cancel_sub_ui {

QString Tr(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

QPushButton *MakeButton(QWidget *parent, const char *name, const char *key)
{
    auto *button = new QPushButton(Tr(key), parent);
    button->setObjectName(name);
    return button;
}

void FinishDialog(CInnerDialogBase *dialog, CWidgetTitle *title)
{
    // The dialog must already have its layout here. With this constraint it follows the layout's
    // size hint and grows or shrinks with its content.
    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    dialog->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    title->setEnabledMouseDrag(dialog, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->installEventFilter(CWidgetSupport::Instance());
}

void ShowCodeDialog(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo)
{
    // The variant holds its own copy of the cancel info.
    emit CWidgetSupport::Instance()->signalShowCancelSubWindow(QString(),
                                                               QVariant::fromValue(cancelInfo));
}

} // namespace cancel_sub_ui
