#include "CXmlContent.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

// The stream reader keeps its element stack on the heap, so it measures any depth safely. A
// document it cannot read through is refused as well: its depth stays unknown.
bool WithinDepth(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > CXmlContent::kMaxDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return !reader.hasError();
}

} // namespace

bool CXmlContent::Parse(const QByteArray &bytes, QDomDocument &document)
{
    return WithinDepth(bytes) && document.setContent(bytes, false);
}
