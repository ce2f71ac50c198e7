#include "CCancelSubConfirm.h"

#include "CCacheMemberData.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "CancelSubControls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using cancel_sub::MakeButton;
using cancel_sub::Tr;

namespace {

// The key is translated here, so callers pass it marked with KX_TR_NOOP and not through Tr.
// Without a key the label stays empty, as for the icon, and only its object name sets it apart.
QLabel *MakeLabel(QWidget *parent, const char *name, const char *key = nullptr)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    if (key)
        label->setText(cancel_sub::Tr(key));
    return label;
}

} // namespace

CCancelSubConfirm::CCancelSubConfirm(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo,
                                     QWidget *parent)
    : CInnerDialogBase(parent)
    , m_stCancelInfo(cancelInfo)
{
    // Must come before FinishDialog, which is given the title strip that initUi creates; in the
    // other order it would receive null.
    initUi();
    cancel_sub::FinishDialog(this, m_pTitle);
}

void CCancelSubConfirm::initUi()
{
    m_pTitle = new CWidgetTitle(this);
    m_pTitle->setMinimumHeight(35);

    auto *iconRow = new QHBoxLayout;
    iconRow->setSpacing(0);
    iconRow->setContentsMargins(0, 5, 0, 0);
    iconRow->addStretch();
    iconRow->addWidget(MakeLabel(this, "label_cancel_sub_confirm_icon"));
    iconRow->addStretch();

    QLabel *title = MakeLabel(this, "label_cancel_sub_confirm_title",
                              KX_TR_NOOP("Are you sure you want to unsubscribe?"));
    title->setAlignment(Qt::AlignCenter);
    QLabel *content = MakeLabel(
        this, "label_cancel_sub_confirm_content",
        KX_TR_NOOP(
            "After canceling the subscription window, you will not be able to enjoy the membership "
            "benefits and VIP services provided by the product from the next cycle."));
    content->setAlignment(Qt::AlignCenter);
    // A wrapped label has no natural width, so this one sets the dialog's: 420 plus the side
    // margins of 30 each makes at least 480.
    content->setMinimumWidth(420);
    content->setWordWrap(true);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(16);
    texts->setContentsMargins(30, 20, 30, 30);
    texts->addWidget(title);
    texts->addWidget(content);

    QPushButton *sure = MakeButton(this, "button_cancel_sub_confirm_yes", Tr("I'm sure"));
    QPushButton *no = MakeButton(this, "button_cancel_sub_confirm_no", Tr("I'll think about it"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->setContentsMargins(0, 0, 0, 30);
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(no);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTitle);
    layout->addLayout(iconRow);
    layout->addLayout(texts);
    layout->addLayout(buttons);

    connect(sure, &QPushButton::clicked, this, &CCancelSubConfirm::SlotSureClicked);
    connect(no, &QPushButton::clicked, this, &QDialog::close);
}

void CCancelSubConfirm::SlotSureClicked()
{
    // A new flow starts here: a choice left from an earlier one must not reach its request.
    CCacheMemberData::GetInstance()->GetReportReasonInfo() = STReportReasonInfo();
    // An empty questionnaire leaves nothing to ask, so the code dialog follows directly; otherwise
    // the reason window is requested by signal, with the details copied into a QVariant.
    if (CCacheMemberData::GetInstance()->GetQuestionInfo().isEmpty())
        cancel_sub::ShowCodeDialog(m_stCancelInfo);
    else
        emit CWidgetSupport::Instance()->signalShowCancelSubReasonWindow(
            QVariant::fromValue(m_stCancelInfo));
    // Comes last, after the member details have been handed to the next step.
    close();
}
