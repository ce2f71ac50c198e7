#pragma once
// The frame both sign-in dialogs share: a title strip with the user-guide button, a message line
// above the variant's page stack, and "lastemail.json", the last signed-in account. The dialog
// deletes itself when closed.

#include "CStyleDialog.h"
#include "kxmember_export.h"

class CWidgetTitle;
class QLabel;
class QPushButton;
class QStackedWidget;

class KXMEMBER_EXPORT CBaseLoginAndReg : public CStyleDialog
{
    Q_OBJECT

public:
    explicit CBaseLoginAndReg(QWidget *parent = nullptr);
    ~CBaseLoginAndReg() override;

    // Puts the account into the sign-in account field.
    virtual void UpdateUI(const QString &account) = 0;

    // The facade hides it before it runs the dialog modally.
    void HideCloseBtn();

    // Empty when the file is missing or damaged.
    QString GetLastLoginUserInfo() const;
    // Replaces the file; a failed write is ignored.
    void RecordLastLoginUserInfo(const QString &account) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The texts that depend on style properties, set once on the first resize.
    virtual void UpdateText() = 0;

    QStackedWidget *m_pStackedWidget = nullptr;
    CWidgetTitle *m_pTitle = nullptr;
    QPushButton *m_pGuideBtn = nullptr;
    QLabel *m_pMessageLabel = nullptr;
    QLabel *m_pSpacerLabel = nullptr;
};
