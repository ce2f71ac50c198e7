#pragma once
// Second step of cancelling a subscription: the service's reasons in two columns and a box for the
// other reason; the choice goes to the member cache for the verification-code dialog. A heap child
// of the member window, opened with open() and deleted on close.

#include "CInnerDialogBase.h"
#include "CUIPermissionItem.h"
#include "kxmember_export.h"

#include <QPair>
#include <QVector>

class CCheckBox;
class CWidgetTitle;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

namespace cancel_sub_question {

// The other reason keeps at most this many characters.
constexpr int OtherReasonMaxLength = 500;

// The run [first, second) to take out of a text longer than maxLength: the excess just before
// the cursor, starting at 0 at the earliest and widened so that no surrogate pair is split. An
// empty run when the text is not too long.
KXMEMBER_EXPORT QPair<int, int> ExcessRun(const QString &text, int cursor, int maxLength);

} // namespace cancel_sub_question

class KXMEMBER_EXPORT CCancelSubQuestion : public CInnerDialogBase
{
    Q_OBJECT

public:
    CCancelSubQuestion(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo, QWidget *parent);

    // Every text is set at construction.
    void UpdateText() override { }

public slots:
    // Any reason ticked or unticked: whether the choice is complete.
    void SlotReasonCheckBoxChecked();

private:
    void initUi();
    QVBoxLayout *CreateReasonList();
    QTextEdit *CreateOtherReasonEdit(QWidget *parent);
    QHBoxLayout *CreateButtonRow();
    // Fills the grid from the member cache's reasons; whether the other reason (id 1) is one.
    bool createReasonCheckBox(QGridLayout *grid);
    // Replaces the member cache's choice with the ticked reasons and the other text.
    void buildReportReasonInfo();

    void SlotOtherReasonChecked(int state);
    void SlotOtherReasonTextChanged();
    void SlotSkipClicked();
    void SlotCancelPlanClicked();

    CWidgetTitle *m_pTitle = nullptr;
    QTextEdit *m_pOtherReasonEdit = nullptr;
    QPushButton *m_pCancelPlanButton = nullptr;
    CCheckBox *m_pOtherReasonCheckBox = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QVector<CCheckBox *> m_vecReasonCheckBoxes;
    CUIPermissionItem::STCancelSubscribeInfo m_stCancelInfo;
    int m_nListHeight = 175;
    int m_nOtherReasonHeight = 60;
};
