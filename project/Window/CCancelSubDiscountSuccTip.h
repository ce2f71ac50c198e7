#pragma once
// The tip after a cancellation whose answer carries a retention offer: the offer as a coupon
// card, and Claim, which opens the account centre with the offer's parameters.

#include "CUICancelSubTip.h"

class QFrame;
class QPushButton;

class KXMEMBER_EXPORT CCancelSubDiscountSuccTip : public CUICancelSubTip
{
    Q_OBJECT

public:
    // unsubInfo: the offer's parameters as the handler reports them, already a safe query text.
    CCancelSubDiscountSuccTip(const QString &couponName, const QString &couponText,
                              const QString &unsubInfo, QWidget *parent);

    QFrame *createCouponFrame();
    // Elides the coupon name to its label's width.
    void UpdateText() override;

protected:
    // Places the gift pictures on the coupon card once it has its size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SlotClaim();

    QPushButton *m_pClaimButton = nullptr;
    QLabel *m_pCouponNameLabel = nullptr;
    QLabel *m_pCouponTextLabel = nullptr;
    QLabel *m_pLeftGiftLabel = nullptr;
    QLabel *m_pRightGiftLabel = nullptr;
    QString m_strCouponName;
    QString m_strCouponText;
    QString m_strUnsubInfo;
};
