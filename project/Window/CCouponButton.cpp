/*
 * Shows an image beside a wrapping text and turns a mouse press on either of them into one signal.
 * The labels cover much of the frame, so the frame watches their events through a filter instead
 * of handling presses itself.
 */
#include "CCouponButton.h"

#include "LanguageManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const int kImageSide = 42;

// The stretches above and below keep the widget at mid-height. The column has no parent until the
// caller adds it to a layout, which then owns it.
QVBoxLayout *CentredColumn(QWidget *widget)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(widget);
    column->addStretch();
    return column;
}

} // namespace

CCouponButton::CCouponButton(QWidget *parent)
    : QFrame(parent)
    , m_pImageLabel(new QLabel(this))
    , m_pTextLabel(new QLabel(this))
{
    m_pImageLabel->setObjectName("label_couponImage");
    m_pImageLabel->setFixedSize(kImageSide, kImageSide);
    m_pTextLabel->setObjectName("label_couponText");
    m_pTextLabel->setWordWrap(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->addLayout(CentredColumn(m_pImageLabel));
    layout->addSpacing(8);
    layout->addLayout(CentredColumn(m_pTextLabel));
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    setCursor(Qt::PointingHandCursor);

    m_pImageLabel->installEventFilter(this);
    m_pTextLabel->installEventFilter(this);
}

void CCouponButton::setText(const QString &text)
{
    // The colour comes from the style sheet, which reaches the property only once polished.
    ensurePolished();
    // The colour is written into the text as #rrggbb, so a later change of linkColor shows only
    // after the next setText.
    m_pTextLabel->setText(QString(text).replace("#3EBAFA", m_linkColor.name()));
}

bool CCouponButton::eventFilter(QObject *watched, QEvent *event)
{
    const bool label = watched == m_pImageLabel || watched == m_pTextLabel;
    // The press is consumed, so the label itself does not see it; other events pass through.
    if (label && event->type() == QEvent::MouseButtonPress) {
        emit SignalCouponClicked();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
