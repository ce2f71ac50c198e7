/*
 * Steers a stream reader by depth: its own reads go through ReadNext, which keeps m_level at the
 * number of open elements and ends the pass with an error beyond the limit. The other methods
 * compare m_level with a level taken earlier to tell where an element ends.
 */
#include "CXmlInput.h"

#include "CXmlContent.h"

CXmlInput::CXmlInput(const QByteArray &bytes)
    : m_reader(bytes)
{
    m_reader.setNamespaceProcessing(false);
}

QXmlStreamReader::TokenType CXmlInput::ReadNext()
{
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    if (token == QXmlStreamReader::StartElement && ++m_level > CXmlContent::kMaxDepth) {
        // The 65th open element ends up here; the raised error makes atEnd() true, which stops the
        // reading loops.
        m_reader.raiseError(QStringLiteral("nested too deep"));
        return QXmlStreamReader::Invalid;
    }
    if (token == QXmlStreamReader::EndElement)
        --m_level;
    return token;
}

bool CXmlInput::ReadRoot()
{
    while (!m_reader.atEnd()) {
        if (ReadNext() == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

bool CXmlInput::ReadChild(int level)
{
    while (!m_reader.atEnd()) {
        switch (ReadNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Comment:
            return true;
        case QXmlStreamReader::Characters:
            if (!m_reader.isWhitespace())
                return true;
            break;
        case QXmlStreamReader::EndElement:
            // For level 2, a child's end brings m_level back to 2 and reading goes on; the
            // element's own end brings it to 1.
            if (m_level < level)
                return false;
            break;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

bool CXmlInput::ReadChildElement(int level)
{
    while (ReadChild(level)) {
        if (m_reader.isStartElement())
            return true;
    }
    return false;
}

void CXmlInput::SkipElement()
{
    // Taken before reading on, while the element to skip is still the innermost one.
    const int level = m_level;
    while (ReadChildElement(level))
        SkipElement();
}

bool CXmlInput::ReadToEnd()
{
    while (!m_reader.atEnd())
        ReadNext();
    return !m_reader.hasError();
}
