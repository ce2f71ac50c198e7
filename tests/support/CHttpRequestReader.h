#pragma once
// Cuts HTTP/1.1 requests out of the bytes one connection of the local service receives.
// Owned by that connection.

#include "LocalServiceRecords.h"

#include <QByteArray>

class CHttpRequestReader
{
public:
    void Append(const QByteArray &bytes) { m_buffer += bytes; }

    // Takes the next complete request off the buffer; false while it is incomplete, and for good
    // once the input turned out malformed.
    bool TakeRequest(STRecordedRequest &request);
    bool IsBroken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};
