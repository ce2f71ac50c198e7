#pragma once
// Base of the inner dialogs: texts that depend on style properties or geometry are set once, in
// UpdateText(), on the first resize (which comes before the dialog is first shown).

#include "CStyleDialog.h"
#include "kxmember_export.h"

class KXMEMBER_EXPORT CInnerDialogBase : public CStyleDialog
{
    Q_OBJECT

public:
    explicit CInnerDialogBase(QWidget *parent = nullptr);

    virtual void UpdateText() = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
