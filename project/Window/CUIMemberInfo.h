#pragma once
// The member window: title bar, message line, the benefits and offers pages, and the hub end of
// the sign-in and cancel-subscription dialogs it opens. The facade makes it for one exec() and
// deletes it afterwards; its class name is how other windows and the facade find it.

#include "CStyleDialog.h"
#include "CUIMemberInfoUI.h"
#include "CUIPermissionItem.h"
#include "kxmember_export.h"

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QVector>

class CLoadingWidget;
class CQuickLoginDialog;

class KXMEMBER_EXPORT CUIMemberInfo : public CStyleDialog
{
    Q_OBJECT

public:
    // page: the host's offers page, a CLisenceWidgetBase; null, or a widget of another kind,
    // gives the window its own strip. The window owns the page either way.
    CUIMemberInfo(QWidget *parent, QWidget *page);
    ~CUIMemberInfo() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    void InitView();
    void UpdateText();
    void InitConnect();
    // Rebuilds every card from the member record.
    void UpdateData();
    void InitMemberInfo();
    void ClearItem();
    // An empty text hides and clears the message line.
    void ShowMessageWidget(const QString &text);
    // Runs the blocking reachability test; the matching line shows 800 ms later.
    bool CheckNetwork();
    void ShowLoadingWidget(bool show);
    void CheckNeedShowVipBg();
    void JudgeLicenseBtnShow();

    // Whether this window signed the member out (its confirmed sign-out has been sent).
    bool HasLoggedOut() const { return m_bLoggedOut; }

public slots:
    void done(int result) override;

    void slotClickMore();
    void slotClickMgr();
    void slotClickLogout();
    void slotMemberInfoResult(int nErrCode);
    void slotLoginResult(int nErrCode, QString strToken, bool bSilence);
    void slotCancelSubscription(CUIPermissionItem::STCancelSubscribeInfo cancelInfo);
    void slotClickCoupon();
    void slotCouponCountResult(int nErrCode, int nCount);
    void slotLoginLabelClicked(QString strText);
    void slotRefreshMemberInfo();
    void slotRefreshSkuInfoResult(int nErrCode);
    void slotLicenseItemBuyBtnClicked();
    void slotShowLoginWindow(QString strEmail);
    void slotShowChangeEmailWindow(QString qStrCurrentEmail, QVariant struCancelInfo);
    void slotShowCancelSubWindow(QString qStrEmail, QVariant struCancelInfo);
    void slotShowCancelSubReasonWindow(QVariant struCancelInfo);
    void SlotLicenseButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ConnectTitle();
    void ConnectHandler();
    QPushButton *CreateArrow(const char *name);
    void AddCard(const STPermissionInfo &benefit, const QString &email, bool hasOffers);
    void SetExpiredFolded(bool folded);
    void OpenPage(int type);
    // Shows the translation of the key on the message line; an empty one leaves it hidden.
    void ShowMessageKey(const char *key);
    void AfterOffersAnswer();
    // The delayed step of a confirmed sign-out; runs once, at its time or as the window ends.
    void FinishLogout();

    CUIMemberInfoUI m_ui;
    QVector<CUIPermissionItem *> m_vecItems;
    CLoadingWidget *m_pLoadingWidget = nullptr;
    QMap<QWidget *, QRect> m_mapHotZones;
    bool m_bOwnLicensePage = false;

    int m_nExpiredCount = 0;
    bool m_bLogoutPending = false;
    bool m_bLoggedOut = false;
    // One quick sign-in for one purchase at a time.
    QPointer<CQuickLoginDialog> m_pQuickLogin;
};
