#pragma once
// The link row under the domestic sign-in fields. The dialog fills both texts and handles the
// left link; the right one opens the password-reset page.

#include "kxmember_export.h"

#include <QFrame>

class QLabel;

class KXMEMBER_EXPORT CAccountLinkFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CAccountLinkFrame(QWidget *parent);

    // The width both links need side by side, also while the row is hidden.
    int WidthOfLinks() const;

    QLabel *m_pLeftLinkLabel = nullptr;
    QLabel *m_pRightLinkLabel = nullptr;

private slots:
    void SlotOpenPasswordReset();
};
