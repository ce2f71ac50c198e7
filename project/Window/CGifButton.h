#pragma once
// A push button of the sign-in and member windows in one of two forms: with a loading gif beside
// its text, or counting down the seconds before a verification code may be requested again.

#include "kxmember_export.h"

#include <QPushButton>

class QLabel;
class QMovie;
class QTimer;

class KXMEMBER_EXPORT CGifButton : public QPushButton
{
    Q_OBJECT
public:
    // Gif form: the animation file (shown 16 x 16, hidden and stopped at first) before the text.
    CGifButton(const QString &strGifPath, QWidget *parent);
    // Countdown form: the number of seconds of one countdown.
    CGifButton(int nSeconds, QWidget *parent);

    void showGif(bool show);
    // Gif form: the text beside the gif. Countdown form: the text shown at rest, shown at once.
    void setText(const QString &text);
    // The button's own text only.
    void UpdateText(const QString &text);
    // Countdown form only. true starts a full countdown (a step already pending is replaced, never
    // doubled); false ends it at its next step.
    void startTime(bool start);
    void showTime(int n);

private:
    QLabel *m_pGifLabel = nullptr;
    QLabel *m_pTextLabel = nullptr;
    QMovie *m_pMovie = nullptr;
    int m_nSeconds = 0;
    QString m_strText;
    bool m_bStop = true;
    int m_nRemaining = 0;
    // The one pending step of this button's countdown.
    QTimer *m_pStepTimer = nullptr;
};
