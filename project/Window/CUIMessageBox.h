#pragma once
// The library's small question dialog: a message with Cancel and Yes, over a grey mask of its own
// on the window that opened it. Created on the heap, opened with open(), deleted on close.

#include "CStyleDialog.h"
#include "CUIMessageBoxUI.h"
#include "kxmember_export.h"

#include <QPointer>

class QLabel;

class KXMEMBER_EXPORT CUIMessageBox : public CStyleDialog
{
    Q_OBJECT

public:
    CUIMessageBox(const QString &text, QWidget *parent);
    ~CUIMessageBox() override;

    // Yes accepts, Cancel rejects; the constructor makes these connections, once.
    void InitConnect();
    // bSure picks the Yes button (true) or the Cancel button (false).
    void SetBtnVisible(bool bSure, bool bVisible);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void InitView();

    CUIMessageBoxUI m_ui;
    // A child of the parent window; the parent may delete it first.
    QPointer<QLabel> m_pMaskLabel;
};
