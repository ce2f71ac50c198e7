/*
 * Builds the row of tick box and policy text, opens the page behind a clicked link and runs the
 * shake that draws the eye to the box. The shake animates the frame's own geometry around a
 * remembered origin, which ResetShakeOrigin() drops and the next Shake() takes again. The tick
 * state is not checked here: the owner reads it from the public button.
 */
#include "CFirstLoginPolicyFrame.h"

#include "CMemberHandler.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const int kShakeMs = 500;
const int kShakeSteps = 20;

} // namespace

CFirstLoginPolicyFrame::CFirstLoginPolicyFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_pAgreeButton = new QPushButton;
    m_pAgreeButton->setObjectName("lumo_agree_button");
    m_pAgreeButton->setFocusPolicy(Qt::NoFocus);
    m_pAgreeButton->setFixedSize(16, 16);
    m_pAgreeButton->setCheckable(true);
    m_pAgreeButton->setChecked(false);
    CWidgetSupport::PolishStyle(m_pAgreeButton, {{"hot", false}});

    m_pPolicyLabel = new QLabel;
    m_pPolicyLabel->setObjectName("lumo_agree_policy");
    m_pPolicyLabel->setContextMenuPolicy(Qt::NoContextMenu);
    m_pPolicyLabel->setWordWrap(true);
    m_pPolicyLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pPolicyLabel->setMinimumHeight(32);

    // The stretch below the box keeps it at the top of the row when the text wraps to several
    // lines.
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->addWidget(m_pAgreeButton);
    buttonColumn->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(buttonColumn);
    layout->addWidget(m_pPolicyLabel);

    connect(m_pPolicyLabel, &QLabel::linkActivated, this,
            &CFirstLoginPolicyFrame::SlotOpenPolicyLink);
}

void CFirstLoginPolicyFrame::Shake(int offset)
{
    CWidgetSupport::PolishStyle(m_pAgreeButton, {{"hot", true}});
    if (m_rcShakeOrigin.isNull())
        m_rcShakeOrigin = geometry();
    if (!m_pShakeAnimation) {
        m_pShakeAnimation = new QPropertyAnimation(this, "geometry", this);
        m_pShakeAnimation->setEasingCurve(QEasingCurve::InOutSine);
        m_pShakeAnimation->setDuration(kShakeMs);
    }
    // Stopped before the key values are replaced, so a repeated call starts over from the origin.
    m_pShakeAnimation->stop();

    m_pShakeAnimation->setStartValue(m_rcShakeOrigin);
    // Two steps to each side in turn, left first: 1 and 2 left, 3 and 4 right, ..., 19 right.
    for (int step = 1; step < kShakeSteps; ++step) {
        // With an offset of 5, step 2 gives (1 / 2) % 2 = 0 and x - 5, step 3 gives (2 / 2) % 2 =
        // 1 and x + 5. The steps are 500 / 20 = 25 ms apart.
        const int side = ((step - 1) / 2) % 2 == 0 ? -1 : 1;
        m_pShakeAnimation->setKeyValueAt(qreal(step) / kShakeSteps,
                                         m_rcShakeOrigin.translated(side * offset, 0));
    }
    m_pShakeAnimation->setEndValue(m_rcShakeOrigin);
    m_pShakeAnimation->start();
}

void CFirstLoginPolicyFrame::SlotOpenPolicyLink(const QString &link)
{
    ENUrlType page;
    // The link is compared with its case, and any other value opens nothing.
    if (link == QLatin1String("Terms"))
        page = PageTerms;
    else if (link == QLatin1String("Policy"))
        page = PagePrivacyPolicy;
    else
        return;
    CUrlOpener::Open(
        QUrl(CMemberHandler::GetInstance()->GetUrl(page, QString()), QUrl::TolerantMode));
}
