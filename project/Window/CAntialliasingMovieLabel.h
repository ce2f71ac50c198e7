#pragma once
// A label that paints its movie scaled smoothly (the member title's animations), or steps
// through a folder of pictures as its border image.

#include "kxmember_export.h"

#include <QLabel>
#include <QStringList>

class QTimer;

class KXMEMBER_EXPORT CAntialliasingMovieLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CAntialliasingMovieLabel(QWidget *parent = nullptr);

    // Back to no pictures: index 0, no file names, the frame timer stopped and released.
    void InitData();
    // The files of the folder become the frames, nCycleMs for the whole cycle; started by
    // StartGifTimer.
    void SetPngDirPath(const QString &strDir, int nCycleMs);
    void StartGifTimer();
    void StopGifTimer();

public slots:
    void SlotGifTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_nIndex = 0;
    QString m_strDir;
    QTimer *m_pTimer = nullptr;
    QStringList m_listFiles;
};
