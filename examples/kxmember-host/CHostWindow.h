#pragma once
// The example host's main window: buttons for the sign-in dialog and the member centre, the
// member state and the facade's latest signals. Every signal and state change is also written to
// standard output, one line each ("signal <name> <arguments>", "state <n>", "ready"), for a
// script that drives the host. Made by main; owns the facade as its parent.

#include <QString>
#include <QStringList>
#include <QWidget>

class CMemberManager;
class QLabel;
class QListWidget;

class CHostWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CHostWindow(QWidget *parent = nullptr);

    // Listens to every signal of the facade; before InitData, so that none is missed.
    void Attach(CMemberManager *member);
    // After InitData: reports the first member state and every later change.
    void WatchMemberState();
    // Writes "ready" once the window is on the screen.
    void AnnounceReadyWhenExposed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template<typename... Args>
    void Listen(void (CMemberManager::*signal)(Args...), const char *name);
    void AddSignal(const QString &name, const QStringList &arguments);
    void UpdateMemberState();
    void AnnounceReady();

    CMemberManager *m_pMember = nullptr;
    QLabel *m_pStateLabel = nullptr;
    QListWidget *m_pSignalList = nullptr;
    int m_nReportedState = -1;
    bool m_bReady = false;
};
