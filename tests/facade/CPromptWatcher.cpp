/*
 * Polls for the active modal sign-in dialog, records it when first seen and acts on it once its
 * window is exposed. The timer also fires inside the dialog's own loop, which is how an action
 * reaches a dialog run modally. m_seen and m_handled keep the two steps apart, since a dialog can
 * be seen on one poll and exposed on a later one.
 */
#include "CPromptWatcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {
constexpr int kPollMs = 20;
}

CPromptWatcher::CPromptWatcher(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &CPromptWatcher::Poll);
    m_timer.start(kPollMs);
}

void CPromptWatcher::Clear()
{
    m_prompts.clear();
    m_clock.restart();
}

void CPromptWatcher::PressEscape(QDialog *dialog)
{
    QTest::keyClick(dialog, Qt::Key_Escape);
}

bool CPromptWatcher::TypeAndLogIn(QDialog *dialog, const QString &email, const QString &password)
{
    auto *emailEdit = Visible<QLineEdit>(dialog, "edit_email");
    auto *passwordEdit = Visible<QLineEdit>(dialog, "edit_psw");
    auto *login = Visible<QPushButton>(dialog, "button_Login");
    if (!emailEdit || !passwordEdit || !login)
        return false;
    emailEdit->clear();
    QTest::keyClicks(emailEdit, email);
    QTest::keyClicks(passwordEdit, password);
    QTest::mouseClick(login, Qt::LeftButton);
    return true;
}

void CPromptWatcher::Poll()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    // Asked by class name, so derived dialogs match without their headers.
    if (!dialog || !dialog->inherits("CBaseLoginAndReg"))
        return;
    if (dialog != m_seen) {
        m_seen = dialog;
        const auto *line = dialog->findChild<QLabel *>("label_message");
        const STPrompt prompt {dialog->metaObject()->className(),
                               line && !line->isHidden() ? line->text() : QString(),
                               m_clock.elapsed()};
        m_prompts << prompt;
        if (m_observer)
            m_observer(prompt);
    }
    if (dialog == m_handled || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
        return;
    // Set before the action is queued, or later polls would queue it again.
    m_handled = dialog;
    // Out of this timer's event, so that the watcher keeps polling while the action runs a
    // loop of its own.
    QTimer::singleShot(0, this, [this, target = QPointer<QDialog>(dialog)] {
        // The dialog may have been destroyed between queueing and this call.
        if (!target)
            return;
        if (m_action)
            m_action(target);
        else
            PressEscape(target);
    });
}
