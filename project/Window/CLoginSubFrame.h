#pragma once
// A sub-page of the domestic sign-in dialog: the logo area on top and the page's own widgets
// centred in the content layout below it. The dialog owns it through its page stack.

#include "kxmember_export.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

class KXMEMBER_EXPORT CLoginSubFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CLoginSubFrame(QWidget *parent);

protected:
    // The translated link text in the frame's "linkColor", or "disabledLinkColor" when the link
    // cannot be used; both are dynamic properties the dialog copies onto the page.
    void SetLinkText(QLabel *link, const char *key, bool usable);

    QVBoxLayout *m_pContentLayout = nullptr;
};
