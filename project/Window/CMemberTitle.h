#pragma once
// The title bar of the member window: the member view (photo with the account menu, greeting,
// level, refresh) or the visitor view (greeting, sign-in link), the guide button and the coupon
// notice. Presentation only: every click becomes a signal that the member window handles.

#include "CStyleWidget.h"
#include "kxmember_export.h"

#include <QMap>
#include <QPixmap>
#include <QRect>

class CAntialliasingMovieLabel;
class CCouponButton;
class CCustomMenu;
class QFrame;
class QLabel;
class QMovie;
class QPushButton;
struct STGuestInfo;
struct STMemberInfo;

class KXMEMBER_EXPORT CMemberTitle : public CStyleWidget
{
    Q_OBJECT

public:
    // Ids of the account menu's actions.
    enum : int
    {
        MenuMyAccount = 0x10000000,
        MenuLogOut = 0x20000000,
    };

    // The parent is the member window, which also holds the account menu and drags along.
    explicit CMemberTitle(QWidget *parent);

    void SetMemberInfo(const STMemberInfo &info);
    void SetGuestInfo(const STGuestInfo &info);
    void SetHeadPhoto(const QImage &image);
    void SetCouponText(const QString &text);
    // A cleared flag swaps the refresh button for the running animation.
    void SetRefreshBtnEnable(const bool &enable);
    void HideMenu();
    void HideCloseButton();
    void ShowCloseButton();

    // The source scaled into a size x size circle on a transparent ground; null for a null source.
    static QPixmap PixmapToRound(const QPixmap &source, int size);
    // Shows the account menu under the photo while the pointer is over the photo or the menu.
    void judgeMenuFrameShow();

signals:
    void signalCilckClose();
    void signalCilckLogOut();
    void signalCilckMember();
    void signalClickCoupon();
    void signalClickRefresh();
    void signalClickLabel(QString strUrl);
    void signalClickGuide();
    void signalClickMyAccount();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWidgets();
    void BuildLayout();
    void BuildMemberRows(QFrame *frame);
    void ConnectSignals();
    void SlotMenuClick(int id);
    void ElideGreeting();
    QPoint MenuPosition(const QRect &head) const;

    QPushButton *m_pCloseBtn = nullptr;
    QPushButton *m_pMemberBtn = nullptr;
    QPushButton *m_pRefreshBtn = nullptr;
    QPushButton *m_pHeadBtn = nullptr;
    QPushButton *m_pGuideBtn = nullptr;
    CCouponButton *m_pCouponBtn = nullptr;

    QLabel *m_pEmailLabel = nullptr;
    QLabel *m_pMemberLabel = nullptr;
    QLabel *m_pLoginLabel = nullptr;
    QLabel *m_pGuestLabel = nullptr;
    CAntialliasingMovieLabel *m_pRefreshLabel = nullptr;

    QFrame *m_pMemberFrame = nullptr;
    QFrame *m_pGuestFrame = nullptr;

    CCustomMenu *m_pMenu = nullptr;
    // The photo's and the menu's rectangles in the menu's parent, recorded once.
    QMap<QWidget *, QRect> m_mapHotZones;

    QMovie *m_pRefreshMovie = nullptr;

    bool m_bLinkTextSet = false;
    bool m_bGreetingElided = false;
};
