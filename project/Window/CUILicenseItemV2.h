#pragma once
// One offer card of the member window's offers strip: name with a description bubble, the
// first price option's prices, Buy Now and the features, with a mark on hot offers. Built once
// from its copy of the offer; the strip owns it until the window's next rebuild.

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QFrame>
#include <QTimer>

class CTipBubble;
class QGridLayout;
class QLabel;

class KXMEMBER_EXPORT CUILicenseItemV2 : public QFrame
{
    Q_OBJECT

public:
    CUILicenseItemV2(const STLicenseInfo &info, QWidget *parent);

    void InitView();
    // Sets "isHot" and re-polishes, so the host's style sheet applies at once.
    static void SetWidgetHot(QWidget *widget, const bool &hot);
    void AddFeatures(QGridLayout *grid, const QString &feature, int row, const bool &hot);
    void ShowAddDes(bool show);

    // The per-day line of a price option: the translated template with the option's text.
    static QString AverageDayText(const STLicenseInfo &info, const STLicenseItem &option);
    // Opens the option's purchase page and, 2000 ms later, has the card report the purchase; a
    // page that did not open is not reported. A precise timer: a coarse one may fire before the
    // delay is over.
    template<typename Card> static void BuyOption(Card *card, const STLicenseItem &option)
    {
        if (!OpenPurchasePage(option.buy_url))
            return;
        QTimer::singleShot(kQuickLoginDelayMs, Qt::PreciseTimer, card,
                           [card] { emit card->SignalBuyBtnClicked(); });
    }

signals:
    void SignalBuyBtnClicked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool OpenPurchasePage(const QString &buyUrl);
    void SlotBuyClicked();
    QWidget *CreateTop(bool hot);
    QWidget *CreateMid(bool hot);
    QWidget *CreateBottom(bool hot);
    void CreateHotTip();

    static const int kQuickLoginDelayMs = 2000;

    STLicenseInfo m_stLicenseInfo;
    CTipBubble *m_pTipBubble = nullptr;
    QLabel *m_pHotLabel = nullptr;
    QLabel *m_pTipIcon = nullptr;
    QLabel *m_pAverageLabel = nullptr;
    QLabel *m_pRealLabel = nullptr;
    QLabel *m_pVirtualLabel = nullptr;
    QFrame *m_pMainFrame = nullptr;
    bool m_bPriceWidthChecked = false;
};
