#pragma once
// The records of the request objects: the parsed answer they report through CConnectSupport,
// and the cancellation request the verification-code dialogs build.

#include "CConnectProtocol.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <string>

// One answer of a request object; travels through queued signals.
struct ConnectResponseInfo
{
    // The answer's "code", or 199 (no usable answer), 500 (timed out), 501 (cancelled).
    int code = NoUsableAnswer;
    std::string msg;
    // On 200 the text members of the answer's "data"; parsers may add or rewrite members.
    ResponseMap data;
};
Q_DECLARE_METATYPE(ConnectResponseInfo)

struct STCancelSubInfo
{
    // 1: a benefit card's own cancel button; 2: a row of a child benefit.
    int type = 0;
    // The benefit's permission id.
    int id = 0;
    QString code;
    // "sms" for a code sent by text message, empty otherwise.
    QString code_type;
    QVector<int> reason_ids;
    QString other_text;
};
