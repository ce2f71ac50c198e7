/*
 * Sorts the response codes of the member service into those that need nothing, those that show a
 * toast and those that end the session. A single table drives both methods: one looks up the text
 * for a code, the other acts on it and tells the caller whether the code was dealt with. For an
 * ended session the account is logged out at once, while closing the window and opening the
 * sign-in dialog follow after a pause.
 */
#include "CErrorCommon.h"

#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CTipBubbleWindow.h"
#include "CWidgetSupport.h"
#include "KXLog.h"
#include "KXMemberLogging.h"
#include "MemberText.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kSuccess = 200;
constexpr int kSignOutDelayMs = 1500;
constexpr int kToastTop = 160;

enum ENFilterAction
{
    Handled,
    SignOut,
    Toast
};

struct STFilterRow
{
    int code;
    ENFilterAction action;
    const char *message; // the language key; null: the response's own message
};

// A code without a row is left to the caller, so adding one here also takes that code away from
// the callers' own handling.
const STFilterRow kFilterRows[] = {
    {kSuccess, Handled, nullptr},
    {400, Toast, KX_TR_NOOP("The operation failure.")},
    {401, SignOut, KX_TR_NOOP("Login has expired. Please login again.")},
    {402, SignOut,
     KX_TR_NOOP(
         "Your account has been logged in on another PC. If you do not request the login, please "
         "change your password.")},
    {405, SignOut, KX_TR_NOOP("Your password has been changed. Please login again.")},
    {407, Toast, KX_TR_NOOP("Too many requests. Please try again in an hour.")},
    {441, Toast,
     KX_TR_NOOP("The current status is not automatic subscription, do not need to unsubscribe.")},
    {475, Toast, KX_TR_NOOP("Request too many times, please try again ten minutes later.")},
    {493, Toast, KX_TR_NOOP("SMS sending failed.")},
    {494, Toast, KX_TR_NOOP("SMS is not configured.")},
};

const STFilterRow *FindRow(int code)
{
    for (const STFilterRow &row : kFilterRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// The facade that exists brings up the sign-in dialog; the filter never makes one, which would
// belong to no host.
void ShowSignIn(const QString &message)
{
    CMemberManager *facade = CMemberManager::Existing();
    if (!facade) {
        qCDebug(kxmember) << "error filter: no facade to show the sign-in dialog";
        return;
    }
    facade->OpenMemberWindow(message, qobject_cast<QWidget *>(facade->parent()));
}

} // namespace

// Code 400 gives the translation of its row's text; 200, whose row has none, and an unlisted code
// such as 500 give the response's own message.
QString CErrorCommon::GetErrorInfo(const CommonResponseData &response) const
{
    const STFilterRow *row = FindRow(response.code);
    if (!row || !row->message)
        return response.message;
    return member_text::Tr(row->message);
}

// True means that the caller has nothing more to do about the code, which includes success: 200
// and 401 both return true, 500 returns false.
bool CErrorCommon::ErrorFilter(const CommonResponseData &response, QWidget *widget,
                               const QString &className)
{
    const STFilterRow *row = FindRow(response.code);
    if (!row)
        return false;
    if (row->action == Handled)
        return true;

    QWidget *target = CWidgetSupport::GetParentWidget(widget, className);
    if (row->action == Toast) {
        KXLOG("[ERROR FILTER] code %d need to show toast.", response.code);
        member_control::CTipBubbleWindow::ShowPopup({GetErrorInfo(response), kToastTop}, target);
        return true;
    }

    KXLOG("[ERROR FILTER] code %d need to logout and show login window.", response.code);
    CMemberHandler::GetInstance()->LogOut(false);
    // The window may be closed or deleted by other means before the pause ends.
    const QPointer<QWidget> guardedTarget(target);
    // Fetched now because the response is only a reference and may be gone when the timer fires.
    const QString message = GetErrorInfo(response);
    // With this object as the timer's context, the step is dropped if the object is destroyed
    // during the pause. If only the window is gone, the sign-in dialog still opens.
    QTimer::singleShot(kSignOutDelayMs, this, [guardedTarget, message] {
        if (guardedTarget)
            guardedTarget->close();
        ShowSignIn(message);
    });
    return true;
}
