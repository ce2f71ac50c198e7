/*
 * Shows a provider's sign-in QR code and polls the service until the code is scanned or expires.
 * UpdateQRCode draws the code and starts the timer; each tick sends the page's requestId and
 * state, and the answer returns through a signal of the shared handler. A result for this page's
 * request updates the code's status and ends the polling. Both identifiers are dynamic properties
 * that must be set on the page before the first tick.
 */
#include "CQRCodeFrame.h"

#include "CCacheMemberData.h"
#include "CMemberHandler.h"
#include "CWidgetSupport.h"
#include "MemberControlFactory.h"
#include "MemberText.h"
#include "QRCodeWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set on the code widget, which keeps the page's only record of the state; LinkKey reads it back.
enum : int
{
    StatusExpired = 2,
    StatusScanned = 3
};

const int kIconSide = 24;
const int kCodeSide = 150;

} // namespace

CQRCodeFrame::CQRCodeFrame(const QString &provider, QWidget *parent)
    : CLoginSubFrame(parent)
{
    const QString providerName = member_text::Tr(provider);
    auto *icon = new QLabel;
    // Built from the untranslated provider, so the object name is the same in every language.
    icon->setObjectName(QString("lumo_label_%1_icon").arg(provider));
    icon->setFixedSize(kIconSide, kIconSide);
    QLabel *title = nullptr;
    member_control::CreateTitleLabel(title);
    // Between stretches a wrapping label takes a narrow width of its own choosing and breaks a
    // title that has room for one line; the page grows for a longer one instead.
    title->setWordWrap(false);
    title->setText(member_text::Tr("%1 quick login").arg(providerName));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addStretch();
    header->addWidget(icon);
    header->addWidget(title);
    header->addStretch();

    QLabel *tip = nullptr;
    member_control::CreateTipLabel(tip);
    tip->setText(member_text::Tr("Use %1 scan code to log in").arg(providerName));
    m_pQRCodeWidget = new QRCodeWidget(QByteArray(), nullptr);
    m_pQRCodeWidget->setFixedSize(kCodeSide, kCodeSide);
    QLabel *text = nullptr;
    member_control::CreateTextLabel(text);
    text->setText(
        member_text::Tr("Scan the QR code on %1 to complete registration/login").arg(providerName));
    member_control::CreateHyperLinkLabel(m_pLinkLabel);

    m_pContentLayout->addLayout(header);
    m_pContentLayout->addSpacing(8);
    m_pContentLayout->addWidget(tip);
    m_pContentLayout->addSpacing(20);
    m_pContentLayout->addLayout(CWidgetSupport::CreateHCenterLayout(m_pQRCodeWidget));
    m_pContentLayout->addSpacing(20);
    m_pContentLayout->addWidget(text);
    m_pContentLayout->addSpacing(24);
    m_pContentLayout->addWidget(m_pLinkLabel);

    m_pScanTimer = new QTimer(this);
    // The interval is read once, here. The timer stays idle until UpdateQRCode has a code to show.
    m_pScanTimer->setInterval(CCacheMemberData::GetInstance()->GetCheckScanTimeoutMS());
    connect(m_pScanTimer, &QTimer::timeout, this, &CQRCodeFrame::SlotCheckScanState);
    // The handler is shared, so this page also receives results meant for others and must filter
    // them by request.
    connect(CMemberHandler::GetInstance(), &CMemberHandler::SignalCheckScanStateResult, this,
            &CQRCodeFrame::SlotCheckScanStateResult);
}

CQRCodeFrame::~CQRCodeFrame()
{
    m_pScanTimer->stop();
}

void CQRCodeFrame::UpdateQRCode(const QByteArray &svg)
{
    m_pQRCodeWidget->UpdateSvgData(svg);
    // An empty array shows no code, so there is nothing to poll for.
    if (svg.isEmpty()) {
        m_pScanTimer->stop();
        return;
    }
    SetLinkText(m_pLinkLabel, KX_TR_NOOP("Back"), true);
    // Starting a running timer would restart its interval and put off the next poll.
    if (!m_pScanTimer->isActive())
        m_pScanTimer->start();
}

void CQRCodeFrame::EnableWidget(bool enable)
{
    setEnabled(enable);
    m_pLinkLabel->setEnabled(enable);
    // The colour is part of the link's text, so the text must be set again whenever the link is
    // enabled or disabled. Polling goes on either way.
    SetLinkText(m_pLinkLabel, LinkKey(), enable);
}

const char *CQRCodeFrame::LinkKey() const
{
    return m_pQRCodeWidget->GetStatus() == StatusScanned ? KX_TR_NOOP("Scan code again")
                                                         : KX_TR_NOOP("Back");
}

void CQRCodeFrame::SlotCheckScanState()
{
    // The properties are read at every tick, so a new request is used from the next poll on.
    CMemberHandler::GetInstance()->CheckScanState(property("requestId").toString(),
                                                  property("state").toString());
}

void CQRCodeFrame::SlotCheckScanStateResult(CommonResponseData struResponseData, int isTimeout,
                                            int isScanCode)
{
    // Drops results of other pages and late answers for a code this page has since replaced.
    if (property("requestId").toString().compare(struResponseData.requestTag, Qt::CaseInsensitive)
        != 0)
        return;
    // Tested first, so a result with both flags set counts as scanned. With neither set the timer
    // runs on and asks again.
    if (isScanCode == 1) {
        m_pQRCodeWidget->SetStatus(StatusScanned);
        SetLinkText(m_pLinkLabel, LinkKey(), true);
        m_pScanTimer->stop();
    } else if (isTimeout == 1) {
        // The link is left alone, since LinkKey gives "Back" for an expired code too.
        m_pQRCodeWidget->SetStatus(StatusExpired);
        m_pScanTimer->stop();
    }
}
