#pragma once
// The toast: a dark rounded bubble with one line of text over a window, faded in, held and
// faded out, then deleted. One at a time: a request while a toast is up is dropped.

#include "kxmember_export.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace member_control {

class KXMEMBER_EXPORT CTipBubbleWindow : public QWidget
{
    Q_OBJECT

public:
    struct TipInfo
    {
        QString text;
        int y = 0; // where the toast's top edge stands inside the parent window
    };

    explicit CTipBubbleWindow(QWidget *parent = nullptr);
    ~CTipBubbleWindow() override;

    static void ShowPopup(const TipInfo &info, QWidget *parent);

    // Fades in over 1000 ms, fades out from holdMs after showing over 1000 ms, then deletes
    // itself.
    void showAnimation(int holdMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void FadeOut();

    QLabel *m_pLabel;
};

} // namespace member_control
