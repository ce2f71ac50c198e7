#pragma once
// One pass of a QXmlStreamReader over a document, element by element, that refuses documents
// nested deeper than CXmlContent::kMaxDepth. Owned by the function that reads.

#include "kxmember_export.h"

#include <QByteArray>
#include <QXmlStreamReader>

class KXMEMBER_EXPORT CXmlInput
{
public:
    explicit CXmlInput(const QByteArray &bytes);

    // Moves to the root element; false when the document has none.
    bool ReadRoot();
    // Moves to the next node inside the element open at level (the root is level 1); false at
    // that element's end or on an error. Whitespace-only text is passed over.
    bool ReadChild(int level);
    // Moves to the next element inside the element open at level.
    bool ReadChildElement(int level);
    // Passes over the rest of the current element.
    void SkipElement();
    // Reads on to the document's end; true when all of it was well-formed and within the depth.
    bool ReadToEnd();

    // The number of elements open, the current one included.
    int Level() const { return m_level; }
    QXmlStreamReader &Reader() { return m_reader; }

private:
    QXmlStreamReader::TokenType ReadNext();

    QXmlStreamReader m_reader;
    int m_level = 0;
};
