/*
 * Builds the message box form top down, as a title strip, a wrapped message and a button row,
 * leaving the message text and the button connections to the dialog.
 */
#include "CUIMessageBoxUI.h"

#include "CWidgetTitle.h"
#include "MemberText.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The widths add up to 340: the message takes 260 plus two margins of 40, and the buttons take
// twice 120 plus a gap of 20 and the same margins. A longer button translation can widen the box.
const int kMessageWidth = 260;
const int kButtonHeight = 32;
const int kButtonMinimumWidth = 120;

QPushButton *CreateButton(QDialog *dialog, const char *objectName, const char *key)
{
    auto *button = new QPushButton(member_text::Tr(key), dialog);
    button->setObjectName(objectName);
    button->setFixedHeight(kButtonHeight);
    button->setMinimumWidth(kButtonMinimumWidth);
    return button;
}

} // namespace

void CUIMessageBoxUI::setupUi(QDialog *dialog)
{
    widgetTitle = new CWidgetTitle(dialog);
    widgetTitle->setMinimumHeight(35);

    label_title = new QLabel(dialog);
    label_title->setObjectName("label_title");
    label_title->setAlignment(Qt::AlignCenter);
    label_title->setFixedWidth(kMessageWidth);
    // With the width fixed, a long text wraps and makes the box taller instead of wider.
    label_title->setWordWrap(true);
    auto *message = new QHBoxLayout;
    message->setContentsMargins(40, 0, 40, 0);
    message->addWidget(label_title);

    button_cancel = CreateButton(dialog, "button_cancel", KX_TR_NOOP("Cancel"));
    button_sure = CreateButton(dialog, "button_sure", KX_TR_NOOP("Yes"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(40, 30, 40, 40);
    buttons->setSpacing(20);
    // Cancel comes first in the row, and a right-to-left layout mirrors the order.
    buttons->addWidget(button_cancel);
    buttons->addWidget(button_sure);

    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widgetTitle);
    layout->addLayout(message);
    layout->addLayout(buttons);
}
