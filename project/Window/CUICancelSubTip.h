#pragma once
// Base of the tips that end the cancel-subscription flow: title strip, content column and the
// result icon. Created on the heap with the member window as parent, opened with open() and
// deleted when it closes.

#include "CInnerDialogBase.h"
#include "kxmember_export.h"

class CWidgetTitle;
class QLabel;
class QVBoxLayout;

class KXMEMBER_EXPORT CUICancelSubTip : public CInnerDialogBase
{
    Q_OBJECT

public:
    explicit CUICancelSubTip(QWidget *parent);
    ~CUICancelSubTip() override;

    void UpdateText() override { }

protected:
    QVBoxLayout *m_pContentLayout = nullptr;
    // The host's style sheet picks its picture by the property "failed"; each tip places it.
    QLabel *m_pIconLabel = nullptr;
    CWidgetTitle *m_pTitle = nullptr;
};
