#include "CXmlContent.h"

#include "CXmlInput.h"

#include <QDomDocument>

bool CXmlContent::Parse(const QByteArray &bytes, QDomDocument &document)
{
    // The stream reader keeps its element stack on the heap, so it measures any depth safely.
    CXmlInput input(bytes);
    return input.ReadToEnd() && document.setContent(bytes, false);
}
