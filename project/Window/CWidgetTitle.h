#pragma once
// The plain title strip at the top of a window: a close button at the leading end (hidden until
// ShowCloseButton) that closes the strip's parent, and dragging by the strip.

#include "CStyleWidget.h"
#include "kxmember_export.h"

class QPushButton;

class KXMEMBER_EXPORT CWidgetTitle : public CStyleWidget
{
    Q_OBJECT

public:
    explicit CWidgetTitle(QWidget *parent = nullptr);

    void HideCloseButton();
    void ShowCloseButton();
    // The strip shows no title text.
    void setText(const QString &text);

signals:
    // After the parent was closed by the close button.
    void signalCilckClose();

private:
    void SlotCloseClicked();

    QPushButton *m_pCloseButton = nullptr;
};
