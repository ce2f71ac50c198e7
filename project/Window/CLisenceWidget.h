#pragma once
// The member window's own offers page: a strip of offer cards, four visible at a time, that
// moves only through the window's paging arrows. The window owns it through its page stack.

#include "CLisenceWidgetBase.h"
#include "kxmember_export.h"

#include <QVector>

class CUILicenseItemV2;
class QScrollArea;

class KXMEMBER_EXPORT CLisenceWidget : public CLisenceWidgetBase
{
    Q_OBJECT

public:
    explicit CLisenceWidget(QWidget *parent);

    void CreateLicenseLayout(QWidget *parent);
    // Adds a card per offer of the record to those already there.
    void UpdateData(const STMemberInfo &info) override;
    QScrollBar *GetScrollBar() override;
    // Deletes every card; the window calls it before each rebuild.
    void ClearLicenseFrame();
    int GetLicenseCount() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_pScrollArea = nullptr;
    QVector<CUILicenseItemV2 *> m_vecLicenseItems;
};
