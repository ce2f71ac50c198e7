/*
 * Builds the dialog's widgets and nests their layouts in a single call, setupUi. The public
 * pointers are null until it has run, so callers must run it before they touch them. Each widget
 * is created with the dialog as parent, so Qt deletes it along with the dialog. No signal is
 * connected here.
 */
#include "CQuickLoginDialogUI.h"

#include "CGifButton.h"
#include "CPathConfig.h"
#include "CWidgetTitle.h"
#include "MemberText.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 344;
constexpr int kMinimumHeight = 232;
constexpr int kTitleHeight = 35;
constexpr int kTextMargin = 40;
constexpr int kButtonHeight = 32;
constexpr int kButtonMinimumWidth = 168;
constexpr int kButtonSpacing = 14;

using member_text::Tr;

// The height is fixed but the width is only a minimum, so a long translated caption widens the
// button instead of being cut. It stands apart from CreateButton because the gif button is
// constructed separately and needs the same size.
void SetButtonSize(QPushButton *button)
{
    button->setFixedHeight(kButtonHeight);
    button->setMinimumWidth(kButtonMinimumWidth);
}

QPushButton *CreateButton(QDialog *dialog, const char *objectName, const char *key)
{
    auto *button = new QPushButton(Tr(key), dialog);
    button->setObjectName(objectName);
    SetButtonSize(button);
    return button;
}

} // namespace

void CQuickLoginDialogUI::setupUi(QDialog *dialog)
{
    dialog->setMinimumSize(kMinimumWidth, kMinimumHeight);

    widgetTitle = new CWidgetTitle(dialog);
    widgetTitle->setFixedHeight(kTitleHeight);
    widgetTitle->HideCloseButton();

    label_title = new QLabel(Tr("Wanna quickly login with your purchase account?"), dialog);
    label_title->setObjectName("label_title");
    label_title->setAlignment(Qt::AlignCenter);
    label_title->setWordWrap(true);
    auto *text = new QHBoxLayout;
    text->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
    text->addWidget(label_title);

    button_quicklogin
        = new CGifButton(CPathConfig::GetImgPath() + QStringLiteral("loading_ex.gif"), dialog);
    button_quicklogin->setObjectName("button_quicklogin");
    button_quicklogin->setText(Tr("Quickly Login"));
    SetButtonSize(button_quicklogin);
    button_loginhere = CreateButton(dialog, "button_loginhere", KX_TR_NOOP("Login Here"));
    // A hidden widget takes no room in a box layout, so the column shows two buttons with one
    // 14-pixel gap until this one is shown.
    button_loginhere->hide();
    button_cancel = CreateButton(dialog, "button_cancel", KX_TR_NOOP("Later"));

    auto *column = new QVBoxLayout;
    column->setSpacing(kButtonSpacing);
    column->addWidget(button_quicklogin);
    column->addWidget(button_loginhere);
    column->addWidget(button_cancel);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(40, 30, 40, 36);
    // Equal stretches on both sides keep the column centred. At the minimum width of 344 the
    // margins leave 264, and a column of 168 leaves 48 on each side.
    buttons->addStretch(1);
    buttons->addLayout(column);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widgetTitle);
    layout->addLayout(text);
    layout->addLayout(buttons);
    // Takes up spare height, so the rows stay together at the top when the dialog is taller than
    // they need.
    layout->addStretch(1);
}
