#pragma once
// The shared filter for the codes a window does not handle itself: an expired or taken-over
// sign-in signs the member out and brings up the sign-in dialog, a few codes only need a toast,
// the rest stay with the caller. Process-wide, GUI thread only.

#include "KXFoundation/CSingleton.h"
#include "MemberHandlerRecords.h"
#include "kxmember_export.h"

#include <QObject>
#include <QString>

class QWidget;

class KXMEMBER_EXPORT CErrorCommon : public QObject, public KXFoundation::CSingleton<CErrorCommon>
{
    Q_OBJECT
    friend class KXFoundation::CSingleton<CErrorCommon>;

public:
    // The translated message of the code, or the response's own message for a code without one.
    QString GetErrorInfo(const CommonResponseData &response) const;

    // True when the code was handled here (success, sign-out or toast). className names the
    // class of the window among widget's ancestors to close or to show the toast over.
    bool ErrorFilter(const CommonResponseData &response, QWidget *widget, const QString &className);

private:
    CErrorCommon() = default;
};
