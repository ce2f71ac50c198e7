/*
 * Collects a connection's bytes and parses one request at a time from the front of the buffer. The
 * head is parsed again on each call until the whole body is there, and only then are the bytes
 * removed and the caller's request filled in. A malformed head sets m_broken, which ends parsing
 * for that connection.
 */
#include "CHttpRequestReader.h"

#include <QList>
#include <QUrl>

namespace {

const QByteArray kHeadEnd = "\r\n\r\n";

bool ReadRequestLine(const QByteArray &line, STRecordedRequest &request)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.") || !parts[1].startsWith('/'))
        return false;
    const QUrl target(QString::fromUtf8(parts[1]), QUrl::StrictMode);
    if (!target.isValid())
        return false;
    request.method = parts[0];
    request.path = target.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(target);
    return true;
}

bool ReadHeaderLine(const QByteArray &line, STRecordedRequest &request)
{
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    QByteArray &stored = request.headers[name];
    // A repeated header is joined into one value: "a" followed by "b" is stored as "a, b".
    stored = stored.isEmpty() ? value : stored + ", " + value;
    return true;
}

// The request line and the headers; the body's length from Content-Length. Chunked bodies are
// not spoken here and count as malformed, never as a request without a body.
bool ReadHead(const QByteArray &head, STRecordedRequest &request, qint64 &bodyLength)
{
    const QList<QByteArray> lines = head.split('\n');
    // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes.
    if (!ReadRequestLine(lines.first().trimmed(), request))
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        if (!ReadHeaderLine(lines[i].trimmed(), request))
            return false;
    }
    const QByteArray length = request.Header("Content-Length");
    // No length means a body of 0 bytes. Otherwise toLongLong sets isNumber: "12" gives 12 and
    // true, "abc" gives false and the head is rejected.
    bool isNumber = length.isEmpty();
    bodyLength = isNumber ? 0 : length.toLongLong(&isNumber);
    return isNumber && bodyLength >= 0 && request.Header("Transfer-Encoding").isEmpty();
}

} // namespace

bool CHttpRequestReader::TakeRequest(STRecordedRequest &request)
{
    const int headEnd = m_broken ? -1 : m_buffer.indexOf(kHeadEnd);
    if (headEnd < 0)
        return false;
    STRecordedRequest read;
    qint64 bodyLength = 0;
    if (!ReadHead(m_buffer.left(headEnd), read, bodyLength)) {
        m_broken = true;
        return false;
    }
    // With the head ending at 50 the body starts at 54; a 10-byte body needs 64 bytes, and
    // anything after them stays for the next call.
    const qint64 bodyStart = headEnd + kHeadEnd.size();
    if (m_buffer.size() - bodyStart < bodyLength)
        return false;
    read.body = m_buffer.mid(bodyStart, bodyLength);
    m_buffer.remove(0, bodyStart + bodyLength);
    request = read;
    return true;
}
