#pragma once
// A checkable tab button of the member window with an underline along its bottom edge that shows
// while it is checked; its width is fixed to its bold text on its first show.

#include "kxmember_export.h"

#include <QLabel>
#include <QToolButton>

class KXMEMBER_EXPORT CSelectButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CSelectButton(QWidget *parent = nullptr);

    void SetLineLabelShow(bool show);

protected:
    bool event(QEvent *event) override;

private:
    QLabel m_lineLabel;
    bool m_bFixWidth = true;
};
