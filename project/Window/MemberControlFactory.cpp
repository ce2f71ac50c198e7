#include "MemberControlFactory.h"

#include "LanguageManager.h"

#include <QLabel>
#include <QLineEdit>

namespace member_control {

namespace {

struct STLabelStyle
{
    // False leaves a context-menu request to the parent widget.
    bool contextMenu;
    // False keeps QLabel's default: left and vertically centred.
    bool centred;
};

QLabel *Label(const char *objectName, STLabelStyle style)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    if (!style.contextMenu)
        label->setContextMenuPolicy(Qt::NoContextMenu);
    if (style.centred)
        label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

void CreateEdit(QLineEdit *&edit)
{
    edit = new QLineEdit;
    edit->setObjectName("kx_member_general_edit");
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment());
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setFixedHeight(36);
}

void CreateHyperLinkLabel(QLabel *&label)
{
    label = Label("kx_member_hyper_link_label", {false, true});
}

void CreateSmallHyperLinkLabel(QLabel *&label)
{
    label = Label("kx_member_small_hyper_link_label", {false, false});
}

void CreateTitleLabel(QLabel *&label)
{
    label = Label("kx_member_title_label", {true, true});
}

void CreateTextLabel(QLabel *&label)
{
    label = Label("kx_member_text_label", {true, true});
}

void CreateTipLabel(QLabel *&label)
{
    label = Label("kx_member_tip_label", {true, true});
}

QLabel *CreatePlainTextLabel(QWidget *parent, const char *name, const QString &text,
                             Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // QLabel's default format guesses whether a text is markup, so a service text holding tags
    // could be rendered instead of shown.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment);
    return label;
}

} // namespace member_control
