#pragma once
// The process-wide window hub: the signals by which a dialog asks for the next window (the
// member window listens), the grey mask over a window while one of its dialogs is shown, the
// one-toast-at-a-time flag, and static layout and style helpers. GUI thread only.

#include "KXFoundation/CSingleton.h"
#include "kxmember_export.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class CMaskLabel;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

class KXMEMBER_EXPORT CWidgetSupport : public QObject,
                                       public KXFoundation::CSingleton<CWidgetSupport>
{
    Q_OBJECT
    friend class KXFoundation::CSingleton<CWidgetSupport>;

public:
    // A parentless box layout with margins 0: stretch, the widget, stretch.
    static QHBoxLayout *CreateHCenterLayout(QWidget *widget);
    static QVBoxLayout *CreateVCenterLayout(QWidget *widget);

    // Sets each entry as a dynamic property and re-polishes the widget, so the host's style
    // sheet rules on those properties apply.
    static void PolishStyle(QWidget *widget, const QMap<QString, bool> &properties);

    // The outermost ancestor (never the widget itself) of that Qt class name, or with an empty
    // name the topmost ancestor; null when there is none.
    static QWidget *GetParentWidget(QWidget *widget, const QString &className);

    // Centres the window on the screen that holds the reference's centre.
    static void MoveWindow(QWidget *window, QWidget *reference);
    // Centres the window over its parent, kept inside the screen that shows most of the parent.
    static void MoveWindow(QWidget *window);

    bool IsTipShowing() const { return m_bTipShowing; }
    void SetTipShowing(bool showing) { m_bTipShowing = showing; }

    // Masks the parent of a watched CStyleDialog while the dialog is shown; consumes nothing.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalRefreshPermissions();
    void signalShowLoginWindow(QString strEmail);
    void signalShowChangeEmailWindow(QString qStrCurrentEmail, QVariant struCancelInfo);
    void signalShowCancelSubWindow(QString qStrEmail, QVariant struCancelInfo);
    void signalShowCancelSubReasonWindow(QVariant struCancelInfo);

private:
    CWidgetSupport() = default;

    void ShowMask(QObject *dialog, QWidget *parent);
    void HideMask(QObject *dialog);
    void SlotDialogDestroyed(QObject *dialog);
    void SlotParentDestroyed(QObject *parent);

    bool m_bTipShowing = false;
    QMap<QObject *, QPointer<CMaskLabel>> m_mapMasks;
    // Dialogs shown with a parent, by identity: a dialog being destroyed is no longer a
    // CStyleDialog when its destructor hides it, and its parent may be gone by then.
    QHash<QObject *, QObject *> m_shownDialogs;
};
