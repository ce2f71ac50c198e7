#pragma once
// Stands in for the person at the keyboard while the facade runs a sign-in dialog modally: the
// test's own code cannot run until that dialog's loop ends. Records each dialog and acts on it
// once it is exposed, by default closing it with Escape. Qt only, so the host program uses it too.

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class CPromptWatcher : public QObject
{
public:
    struct STPrompt
    {
        QString className;
        // The dialog's message line; empty when it shows none.
        QString message;
        // Since the watcher was made or last cleared.
        qint64 atMs = 0;
    };
    using Action = std::function<void(QDialog *dialog)>;

    explicit CPromptWatcher(QObject *parent = nullptr);

    // Replaces what is done to each dialog; an empty action restores the Escape key.
    void SetAction(const Action &action) { m_action = action; }
    // Called with each dialog as it is recorded, before the action.
    void SetObserver(const std::function<void(const STPrompt &)> &observer)
    {
        m_observer = observer;
    }
    QList<STPrompt> Prompts() const { return m_prompts; }
    // Forgets the dialogs seen and restarts the clock.
    void Clear();
    static void PressEscape(QDialog *dialog);
    // Types the account into the overseas dialog's sign-in page and clicks Login; false when
    // the page is not shown.
    static bool TypeAndLogIn(QDialog *dialog, const QString &email, const QString &password);
    // The child of that name on the page shown; null when none is visible.
    template<typename T> static T *Visible(QWidget *root, const QString &name)
    {
        for (T *child : root->findChildren<T *>(name)) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }

private:
    void Poll();

    QTimer m_timer;
    QElapsedTimer m_clock;
    Action m_action;
    std::function<void(const STPrompt &)> m_observer;
    QList<STPrompt> m_prompts;
    QPointer<QDialog> m_seen;
    QPointer<QDialog> m_handled;
};
