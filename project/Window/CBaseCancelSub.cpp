/*
 * Asks for a six-digit verification code and cancels a subscription with it. The constructor only
 * attaches the frame; initUI must create the controls before ConnectSignalAndSlot, UpdateText or
 * SendCode use them. SendCode and slotClickCancel pass their requests to CMemberHandler, whose
 * signals bring the answers to SlotSendResult and SlotCancelResult. The handler is shared, so
 * m_nPendingSend and m_bCancelPending tell whether an answer is awaited here; the latter also
 * keeps the dialog open while a cancellation runs.
 */
#include "CBaseCancelSub.h"

#include "CCacheMemberData.h"
#include "CCancelSubDiscountSuccTip.h"
#include "CCancelSubFailedTip.h"
#include "CCancelSubSuccTip.h"
#include "CErrorCommon.h"
#include "CGifButton.h"
#include "CLoadingWidget.h"
#include "CMemberHandler.h"
#include "CWidgetTitle.h"
#include "CancelSubControls.h"
#include "LanguageManager.h"
#include "STRequestRecords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <climits>

using cancel_sub::Tr;

namespace {

constexpr int kCodeLength = 6;
constexpr int kCountdownSeconds = 60;
// Cancelling a subscription, as the service names the purpose of a code.
constexpr int kCodePurpose = 5;
constexpr int kFieldHeight = 32;
const char *const kMemberWindowClass = "CUIMemberInfo";

// True means the error has been dealt with, and the caller then shows no message of its own.
bool FilterError(const CommonResponseData &result, QWidget *dialog)
{
    return CErrorCommon::Instance()->ErrorFilter(result, dialog, kMemberWindowClass);
}

// Overwrites the record inside the member cache through the returned reference, so whoever reads
// the reasons next finds none.
void ClearChosenReasons()
{
    CCacheMemberData::GetInstance()->GetReportReasonInfo() = STReportReasonInfo();
}

QLineEdit *MakeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedHeight(kFieldHeight);
    return edit;
}

} // namespace

CBaseCancelSub::CBaseCancelSub(const CUIPermissionItem::STCancelSubscribeInfo &info, bool bOverseas,
                               QWidget *parent)
    : CInnerDialogBase(parent)
    , m_bOverseas(bOverseas)
    , m_stCancelInfo(info)
{
    cancel_sub::AttachFrame(this, &m_pTitle);
    // Closing from the title gives up the cancellation, so the ticked reasons go too. While a
    // request is running they stay.
    connect(m_pTitle, &CWidgetTitle::signalCilckClose, this, [this] {
        if (!m_bCancelPending)
            ClearChosenReasons();
    });
    // Closing deletes the dialog, but only later from the event loop. SlotCancelResult relies on
    // this when it still uses members after close().
    setAttribute(Qt::WA_DeleteOnClose);
}

CBaseCancelSub::~CBaseCancelSub()
{
    cancel_sub::Detach(this, m_pTitle);
}

void CBaseCancelSub::UpdateText()
{
    m_pLinkLabel->setText(cancel_sub::LinkText(this, KX_TR_NOOP("Change")));
}

// Adds to the dialog's existing layout, so one must be installed before this runs.
void CBaseCancelSub::initUI()
{
    QVBoxLayout *column = nullptr;
    QWidget *content = CreateDefaultWidget(&column);
    ConstructDefaultControl(content);
    LayOutControls(column);
    layout()->addWidget(content);
}

// Returns the content widget and, through column, its layout, which LayOutControls fills later.
// column must not be null.
QWidget *CBaseCancelSub::CreateDefaultWidget(QVBoxLayout **column)
{
    auto *content = new QWidget(this);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(30, 0, 30, 30);
    (*column)->setSpacing(4);
    // The benefit's name is a service text: never read as markup.
    m_pTitleLabel = cancel_sub::MakeLabel(content, "label_title");
    m_pTitleLabel->setTextFormat(Qt::PlainText);
    m_pTitleLabel->setAlignment(LanguageManager::GetInstance()->GetLabelAlignment()
                                | Qt::AlignVCenter);
    m_pTitleLabel->setWordWrap(true);
    (*column)->addWidget(m_pTitleLabel);
    return content;
}

void CBaseCancelSub::ConstructDefaultControl(QWidget *content)
{
    m_pCodeLabel = cancel_sub::MakeLabel(content, "label_code",
                                         m_bOverseas ? Tr("The verification code will be sent to")
                                                     : QString());
    m_pCodeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pReceiverEdit = MakeEdit(content, "edit_cancel_sub_receiver");
    // The receiver is shown but cannot be typed over; SendCode takes the address or number from
    // this field.
    m_pReceiverEdit->setEnabled(false);
    m_pLinkLabel = cancel_sub::MakeLabel(content, "label_cancel_sub_change");

    m_pCodeEdit = MakeEdit(content, "edit_email");
    m_pCodeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pCodeEdit->setAlignment(LanguageManager::GetInstance()->GetLabelAlignment());
    m_pCodeEdit->setMinimumWidth(230);
    m_pCodeEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pCodeEdit->setPlaceholderText(Tr("Enter the 6-digit verification code."));
    m_pCodeEdit->setToolTip(Tr("Enter the 6-digit verification code."));
    // The validator matches the whole input, so only digits can be typed. It cannot enforce the
    // length while typing: slotClickCancel checks that there are six.
    m_pCodeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]+$"), m_pCodeEdit));
    m_pCodeEdit->setMaxLength(kCodeLength);

    m_pSendButton = new CGifButton(kCountdownSeconds, content);
    m_pSendButton->setObjectName("button_get");
    m_pSendButton->setFixedSize(120, kFieldHeight);
    m_pSendButton->setText(m_bOverseas ? Tr("Get") : Tr("Send vertification code"));

    m_pTipLabel = cancel_sub::MakeLabel(content, "label_tip");
    m_pTipLabel->setWordWrap(true);
    m_pCancelSubButton
        = cancel_sub::MakeFixedButton(content, "button_get", Tr("Cancel Subscription Now"), 195);
    m_pCancelButton = cancel_sub::MakeFixedButton(content, "button_cancel", Tr("Cancel"), 128);
}

void CBaseCancelSub::LayOutControls(QVBoxLayout *column)
{
    auto *receiverRow = new QHBoxLayout;
    receiverRow->setContentsMargins(0, 0, 0, 0);
    receiverRow->addWidget(m_pCodeLabel);
    receiverRow->addStretch();
    receiverRow->addWidget(m_pLinkLabel);

    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, m_bOverseas ? 5 : 0, 0, 0);
    codeRow->setSpacing(m_bOverseas ? 10 : 20);
    codeRow->addWidget(m_pCodeEdit);
    codeRow->addWidget(m_pSendButton);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(20);
    buttonRow->addWidget(m_pCancelButton);
    buttonRow->addWidget(m_pCancelSubButton);

    column->addSpacing(16);
    column->addLayout(receiverRow);
    column->addSpacing(10);
    column->addWidget(m_pReceiverEdit);
    column->addSpacing(16);
    column->addLayout(codeRow);
    column->addWidget(m_pTipLabel);
    column->addLayout(buttonRow);
}

// Call it once: a second call would connect everything again and run each slot twice per signal.
void CBaseCancelSub::ConnectSignalAndSlot()
{
    connect(m_pCancelButton, &QPushButton::clicked, this, &CBaseCancelSub::SlotAbandon);
    connect(m_pCancelSubButton, &QPushButton::clicked, this, &CBaseCancelSub::slotClickCancel);
    CMemberHandler *handler = CMemberHandler::GetInstance();
    // The two send signals carry no receiver type, so each lambda adds the one its signal stands
    // for.
    connect(handler, &CMemberHandler::SignalSendCodeResult, this,
            [this](const CommonResponseData &result) { SlotSendResult(result, ReceiverEmail); });
    connect(handler, &CMemberHandler::SignalSendSMSCodeResult, this,
            [this](const CommonResponseData &result) { SlotSendResult(result, ReceiverMobile); });
    // Queued, so the slot closes this dialog and opens the next only after the handler has
    // finished emitting. It also means a result emitted inside CancelSubscribe would still find
    // m_bCancelPending set.
    connect(handler, &CMemberHandler::SignalCancelSubscribe, this,
            &CBaseCancelSub::SlotCancelResult, Qt::QueuedConnection);
}

// Fixes the title's height to what its wrapped text needs at the current width, so a long benefit
// name is not cut off. The bold font is a copy for measuring; the label's own font stays
// unchanged.
void CBaseCancelSub::showEvent(QShowEvent *event)
{
    QFont bold = m_pTitleLabel->font();
    if (bold.weight() < 58)
        bold.setWeight(QFont::Bold);
    // The height of INT_MAX leaves the text free to wrap onto as many lines as it needs.
    const QRect needed = QFontMetrics(bold).boundingRect(
        QRect(0, 0, m_pTitleLabel->width(), INT_MAX),
        int(m_pTitleLabel->alignment()) | Qt::TextWordWrap, m_pTitleLabel->text());
    m_pTitleLabel->setFixedHeight(needed.height());
    CInnerDialogBase::showEvent(event);
}

// Any type other than ReceiverMobile goes out as mail. The countdown starts with the request, and
// SlotSendResult ends it if sending fails.
void CBaseCancelSub::SendCode(int nReceiverType)
{
    m_pTipLabel->clear();
    const QString receiver = m_pReceiverEdit->text().trimmed();
    if (receiver.isEmpty()) {
        m_pTipLabel->setText(Tr("Failed to send, please try again."));
        return;
    }
    CMemberHandler *handler = CMemberHandler::GetInstance();
    if (nReceiverType == ReceiverMobile)
        handler->SendSMSCode(receiver, kCodePurpose);
    else
        handler->SendEmail(receiver, kCodePurpose);
    // Holds one request only: if a mail is followed by a text message before the mail's answer
    // arrives, that answer is ignored.
    m_nPendingSend = nReceiverType;
    m_pSendButton->startTime(true);
}

void CBaseCancelSub::SlotSendResult(const CommonResponseData &result, int nReceiverType)
{
    // Drops answers to codes that other parts of the program asked for, and repeated answers,
    // since the mark returns to 0 below.
    if (m_nPendingSend != nReceiverType)
        return;
    m_nPendingSend = 0;
    // The filter sees every awaited answer, successful ones included, before the code is looked
    // at.
    const bool handled = FilterError(result, this);
    if (result.code == 200)
        return;
    // The member may ask again at once, not after a countdown for a code that never went.
    m_pSendButton->startTime(false);
    if (!handled)
        m_pTipLabel->setText(Tr("Failed to send, please try again."));
}

// Sends the cancellation once; further clicks do nothing until its result arrives. A code such as
// "12345" stops here with a message and no request.
void CBaseCancelSub::slotClickCancel()
{
    if (m_bCancelPending)
        return;
    m_pTipLabel->clear();
    const QString code = m_pCodeEdit->text().trimmed();
    if (code.length() != kCodeLength) {
        m_pTipLabel->setText(Tr("Please enter the correct verification code."));
        return;
    }
    // The reasons were stored in the member cache beforehand; they are copied into the request
    // here.
    const STReportReasonInfo &reasons = CCacheMemberData::GetInstance()->GetReportReasonInfo();
    STCancelSubInfo request;
    request.type = m_stCancelInfo.type;
    request.id = m_stCancelInfo.id;
    request.code = code;
    request.code_type = m_nReceiverType == ReceiverMobile ? "sms" : QString();
    request.reason_ids = reasons.reason_ids;
    request.other_text = reasons.other_text;
    CMemberHandler::GetInstance()->CancelSubscribe(request);
    m_bCancelPending = true;
    // Created on first use and owned by the dialog, then reused if a wrong code leads to another
    // try.
    if (!m_pLoading)
        m_pLoading = new CLoadingWidget(0, this);
    m_pLoading->Loading(true);
}

// Escape and close() both end up here. Ignoring them during a request keeps the dialog alive to
// receive the result.
void CBaseCancelSub::reject()
{
    if (!m_bCancelPending)
        CInnerDialogBase::reject();
}

void CBaseCancelSub::SlotAbandon()
{
    // reject() would refuse as well, but only after the reasons had been cleared.
    if (m_bCancelPending)
        return;
    ClearChosenReasons();
    reject();
}

// Ends the wait and chooses what follows: code 421 keeps the dialog open for another code, while
// any other result closes it and may open a tip.
void CBaseCancelSub::SlotCancelResult(const CommonResponseData &result, const QString &couponName,
                                      const QString &couponText, const QString &unsubInfo)
{
    if (!m_bCancelPending)
        return;
    // Must come before close(), which goes through reject() and would be refused while this is
    // set.
    m_bCancelPending = false;
    if (m_pLoading)
        m_pLoading->Loading(false);
    if (result.code == 421) {
        m_pTipLabel->setText(Tr("Please enter the correct verification code."));
        return;
    }
    // The tips get this dialog's parent, not the dialog, which would take them along when it is
    // deleted.
    QWidget *parent = parentWidget();
    close();
    CUICancelSubTip *tip = nullptr;
    if (result.code == 200) {
        // The discount tip needs both texts; a coupon name without its text leads to the plain
        // success tip.
        if (!couponName.isEmpty() && !couponText.isEmpty())
            tip = new CCancelSubDiscountSuccTip(couponName, couponText, unsubInfo, parent);
        else
            tip = new CCancelSubSuccTip(parent);
    } else if (!FilterError(result, this)) {
        tip = new CCancelSubFailedTip(m_stCancelInfo, m_nReceiverType, parent);
    }
    // tip stays null when the filter has handled the error. open() returns at once and does not
    // wait for the member.
    if (tip)
        tip->open();
}
