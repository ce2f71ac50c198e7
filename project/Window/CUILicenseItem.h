#pragma once
// A wide offer card (470 px): a row per price option to choose from, a description that folds
// open, a hot tip and Buy Now for the chosen option. Part of the library's interface for hosts
// that build their own offers page; whoever adds it to a layout owns it.

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QFrame>

class QButtonGroup;
class QLabel;
class QPushButton;

class KXMEMBER_EXPORT CUILicenseItem : public QFrame
{
    Q_OBJECT

public:
    CUILicenseItem(const STLicenseInfo &info, QWidget *parent);

    // Opens or folds the description.
    void SetDesFolded(bool folded);

signals:
    // 2000 ms after Buy Now opened the purchase page.
    void SignalBuyBtnClicked();

private:
    void InitView();
    QLayout *CreateHead(bool hot);
    QWidget *CreateOptionRow(const STLicenseItem &option, int id, bool hot);
    QWidget *CreateDescription();
    void SlotBuyClicked();

    STLicenseInfo m_stLicenseInfo;
    QButtonGroup *m_pOptionGroup = nullptr;
    QPushButton *m_pFoldBtn = nullptr;
    QLabel *m_pDesLabel = nullptr;
};
