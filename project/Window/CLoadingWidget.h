#pragma once
// The loading overlay of a busy window: a half-white veil with a spinning gif in its centre,
// laid over the parent it covers. A child of that parent, it lives as long as the parent.

#include "kxmember_export.h"

#include <QObject>

class QLabel;
class QMovie;

class KXMEMBER_EXPORT CLoadingWidget : public QObject
{
    Q_OBJECT
public:
    CLoadingWidget(int nMargin, QWidget *parent);

    // Shows or hides the overlay; the veil and the gif are made on the first call. Nothing
    // without a parent.
    void Loading(bool bLoading);
    // While the gif spins: fits the veil to the parent again and centres the gif.
    void AdjustWidgetSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *ParentWidget() const;
    bool IsRunning() const;
    void Place(QWidget *covered);

    QMovie *m_pMovie = nullptr;
    QLabel *m_pGifLabel = nullptr;
    QLabel *m_pMaskLabel = nullptr;
    int m_nMargin = 0;
};
