#pragma once
// Parses the language tables into a DOM document and sets the depth limit of every XML file the
// library reads (the member data file goes through CXmlInput). The DOM parser follows the
// nesting of elements on the stack, so a damaged or crafted file nested deeply enough would
// crash the host; such a file is refused before it gets there.

#include "kxmember_export.h"

#include <QByteArray>

class QDomDocument;

class KXMEMBER_EXPORT CXmlContent
{
public:
    // Deeper than any file of the library is nested, and far below what the stack can take.
    static constexpr int kMaxDepth = 64;

    // False when the bytes are no well-formed document or are nested deeper than kMaxDepth.
    static bool Parse(const QByteArray &bytes, QDomDocument &document);
};
