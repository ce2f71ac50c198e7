#pragma once
// The example host's own offers page for the member window: one row per offer with its first
// price and a Buy button. Made by the facade's factory; the member window owns it.

#include "CLisenceWidgetBase.h"

class QScrollArea;
class QVBoxLayout;

class CHostOffersPage : public CLisenceWidgetBase
{
    Q_OBJECT

public:
    explicit CHostOffersPage(QWidget *parent = nullptr);

    void UpdateData(const STMemberInfo &info) override;
    QScrollBar *GetScrollBar() override;

private:
    QWidget *CreateOfferRow(const STLicenseInfo &offer);
    void Buy(const QString &strBuyUrl);

    QScrollArea *m_pScrollArea = nullptr;
    QWidget *m_pRows = nullptr;
    QVBoxLayout *m_pRowsLayout = nullptr;
};
