#pragma once
// The example host's own offers page for the member window: one row per offer with its first
// price and a Buy button, in the host's language (mirrored in Arabic). Made by the facade's
// factory; the member window owns it.

#include "CLisenceWidgetBase.h"

class QScrollArea;
class QVBoxLayout;

class CHostOffersPage : public CLisenceWidgetBase
{
    Q_OBJECT

public:
    // language: English, Chinese or Arabic, as the host gives the facade.
    explicit CHostOffersPage(const QString &language, QWidget *parent = nullptr);

    void UpdateData(const STMemberInfo &info) override;
    QScrollBar *GetScrollBar() override;

private:
    QWidget *CreateOfferRow(const STLicenseInfo &offer);
    void Buy(const QString &strBuyUrl);

    QScrollArea *m_pScrollArea = nullptr;
    QWidget *m_pRows = nullptr;
    QVBoxLayout *m_pRowsLayout = nullptr;
    QString m_strBuyText;
};
