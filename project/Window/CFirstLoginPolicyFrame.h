#pragma once
// The agreement row of the domestic sign-in: a tick box and the policy text whose "Terms" and
// "Policy" links open their pages. Shakes to point at an unticked box. Owned by the main page.

#include "kxmember_export.h"

#include <QFrame>
#include <QRect>

class QLabel;
class QPropertyAnimation;
class QPushButton;

class KXMEMBER_EXPORT CFirstLoginPolicyFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CFirstLoginPolicyFrame(QWidget *parent);

    // Marks the box "hot" and shakes the row by offset px to either side of its origin.
    void Shake(int offset);
    // The dialog calls it on every resize: the next shake takes the row's geometry then.
    void ResetShakeOrigin() { m_rcShakeOrigin = QRect(); }

    QPushButton *m_pAgreeButton = nullptr;
    QLabel *m_pPolicyLabel = nullptr;

private slots:
    void SlotOpenPolicyLink(const QString &link);

private:
    QPropertyAnimation *m_pShakeAnimation = nullptr;
    // Taken at the first shake, so a row still moving is never its own origin.
    QRect m_rcShakeOrigin;
};
