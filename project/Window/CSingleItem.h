#pragma once
// A selectable row of a title, a content line and a radio button (an e-mail address to choose).
// The owner groups the rows' buttons and connects them.

#include "kxmember_export.h"

#include <QFrame>

class QRadioButton;

class KXMEMBER_EXPORT CSingleItem : public QFrame
{
    Q_OBJECT

public:
    struct ItemInfo
    {
        QString tip;
        QString info;
    };

    CSingleItem(const ItemInfo &info, QWidget *parent);

    void SetSelected(bool selected);
    // The content, trimmed; empty for a row that shows "Not set".
    QString GetContent() const;
    QRadioButton *GetButton() const;

private:
    void InitUI();

    QString m_strTip;
    QString m_strInfo;
    QRadioButton *m_pButton = nullptr;
};
