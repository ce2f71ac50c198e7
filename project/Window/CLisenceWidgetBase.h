#pragma once
// The base of the member window's offers page: the window's own strip or a page the host's
// factory supplies. The window owns the page through its page stack; a host page joins the
// host's header set, so this header names only Qt and the member records.

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QFrame>

class QScrollBar;

class KXMEMBER_EXPORT CLisenceWidgetBase : public QFrame
{
    Q_OBJECT

public:
    explicit CLisenceWidgetBase(QWidget *parent);

    // Refills the page from the member record; called after every rebuild of the window.
    virtual void UpdateData(const STMemberInfo &info) = 0;
    // The bar the window's arrows page with key events; its value and maximum decide the arrows.
    virtual QScrollBar *GetScrollBar() = 0;

signals:
    // A Buy button of the page was used: the window offers a visitor the quick sign-in.
    void SignalQuickLogin();
};
