/*
 * Appends nodes to one byte array and lets three flags decide the white space between them.
 * Elements, texts and comments all pass through BeginNode, which closes a start tag still open,
 * then breaks the line and indents unless a text is next or was just written. m_open stacks the
 * names of open elements, so EndElement needs no name and the stack's size is the indent. CopyNode
 * walks a CXmlInput in step with this and escapes again what the reader has decoded.
 */
#include "CXmlOutput.h"

#include "CXmlInput.h"

#include <algorithm>

namespace {

// A character of the basic plane that XML can hold; surrogates are only held as pairs.
bool IsXmlCharacter(ushort code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD);
}

// The stream reader checks element names but takes attribute names that no document may hold (a
// NUL inside, for one); written back, such a name would leave the file unreadable.
bool IsWritableName(const QStringRef &name)
{
    return std::all_of(name.begin(), name.end(),
                       [](QChar character) { return IsXmlCharacter(character.unicode()); });
}

// The first byte tells the length and each later one carries six bits: U+00E9 becomes C3 A9,
// U+20AC becomes E2 82 AC and U+1F600 becomes F0 9F 98 80.
void AppendUtf8(QByteArray &bytes, uint code)
{
    if (code < 0x80) {
        bytes.append(char(code));
    } else if (code < 0x800) {
        bytes.append(char(0xC0 | (code >> 6)));
        bytes.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        bytes.append(char(0xE0 | (code >> 12)));
        bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(char(0x80 | (code & 0x3F)));
    } else {
        bytes.append(char(0xF0 | (code >> 18)));
        bytes.append(char(0x80 | ((code >> 12) & 0x3F)));
        bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
        bytes.append(char(0x80 | (code & 0x3F)));
    }
}

// The references QDomDocument writes: quotes only in attributes, ">" only after "]]", and the
// line and tab characters of attributes as numbers, since a reader would turn them to spaces.
const char *Reference(ushort code, bool isAttribute, const QString &text, int i)
{
    switch (code) {
    case '<':
        return "&lt;";
    case '&':
        return "&amp;";
    case '>':
        // In "]]>" the ">" stands at i = 2 and is escaped, as XML bars that sequence from text; in
        // "a]>" it stays. The test of i comes first to keep at() within the string.
        return i >= 2 && text.at(i - 1) == ']' && text.at(i - 2) == ']' ? "&gt;" : nullptr;
    case '"':
        return isAttribute ? "&quot;" : nullptr;
    case '\n':
        return isAttribute ? "&#xa;" : nullptr;
    case '\r':
        return isAttribute ? "&#xd;" : nullptr;
    case '\t':
        return isAttribute ? "&#x9;" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

CXmlOutput::CXmlOutput()
{
    m_bytes.append(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    // The line break after the declaration is left to the first node.
    m_isLineOpen = true;
}

void CXmlOutput::BeginNode(ENNode node)
{
    if (m_isTagOpen) {
        m_bytes.append('>');
        m_isTagOpen = false;
        m_isLineOpen = true;
    }
    // A text adds no break or indent, since white space put beside it would become part of the
    // content.
    if (node == ENNode::Text) {
        m_isLineOpen = false;
        return;
    }
    if (m_isLineOpen)
        m_bytes.append('\n');
    if (!m_isAfterText)
        Indent();
}

void CXmlOutput::Indent()
{
    m_bytes.append(m_open.size(), ' ');
}

void CXmlOutput::StartElement(const QByteArray &name)
{
    // Runs before the name is pushed, so the indent counts only the ancestors: none for the root,
    // one space for its child.
    BeginNode(ENNode::Element);
    m_bytes.append('<').append(name);
    m_open.append(name);
    m_isTagOpen = true;
    m_isAfterText = false;
}

void CXmlOutput::Attribute(const char *name, const QString &value)
{
    m_bytes.append(' ').append(name).append("=\"");
    Append(value, ENEscape::Attribute);
    m_bytes.append('"');
}

void CXmlOutput::Attribute(const char *name, int value)
{
    m_bytes.append(' ').append(name).append("=\"").append(QByteArray::number(value)).append('"');
}

void CXmlOutput::EndElement()
{
    // Needs an open element, so each call must match a StartElement. Taking the name off before
    // Indent() lines the end tag up with its start tag.
    const QByteArray name = m_open.takeLast();
    // A tag still open means that nothing was written inside, so the element closes itself.
    if (m_isTagOpen) {
        m_bytes.append("/>");
        m_isTagOpen = false;
    } else {
        // After a text the end tag stays on its line, as in "<a>x</a>".
        if (!m_isAfterText) {
            m_bytes.append('\n');
            Indent();
        }
        m_bytes.append("</").append(name).append('>');
    }
    m_isLineOpen = true;
    m_isAfterText = false;
    if (m_open.isEmpty())
        m_bytes.append('\n');
}

void CXmlOutput::Text(const QString &text)
{
    BeginNode(ENNode::Text);
    Append(text, ENEscape::Text);
    m_isAfterText = true;
}

void CXmlOutput::Comment(const QString &text)
{
    BeginNode(ENNode::Element);
    m_bytes.append("<!--");
    // The reader refuses a comment that holds "--" or ends in "-", so it goes as it came.
    Append(text, ENEscape::None);
    m_bytes.append("-->");
    m_isLineOpen = true;
    m_isAfterText = false;
}

void CXmlOutput::CopyStartTag(CXmlInput &input, const AttributeFilter &keep)
{
    QXmlStreamReader &reader = input.Reader();
    StartElement(reader.qualifiedName().toUtf8());
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (IsWritableName(attribute.qualifiedName()) && (!keep || keep(attribute.qualifiedName())))
            Attribute(attribute.qualifiedName().toUtf8().constData(), attribute.value().toString());
    }
}

void CXmlOutput::CopyNode(CXmlInput &input, const AttributeFilter &keep)
{
    QXmlStreamReader &reader = input.Reader();
    if (reader.isComment()) {
        Comment(reader.text().toString());
        return;
    }
    // What is neither comment nor element is written as text, so the input has to stand on a node
    // of one of these three kinds.
    if (!reader.isStartElement()) {
        Text(reader.text().toString());
        return;
    }
    CopyStartTag(input, keep);
    // Taken before ReadChild moves the input, as it marks the element whose end stops the loop.
    const int level = input.Level();
    // The filter is not handed down: it applies to the copied element alone, not to those inside
    // it.
    while (input.ReadChild(level))
        CopyNode(input);
    EndElement();
}

void CXmlOutput::Append(const QString &text, ENEscape escape)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort code = text.at(i).unicode();
        const char *reference = escape == ENEscape::None
            ? nullptr
            : Reference(code, escape == ENEscape::Attribute, text, i);
        // The pair branch moves i past the second half, so a pair is written once as one
        // character. A lone surrogate or a NUL fits no branch and is dropped: "a", NUL, "b" gives
        // "ab".
        if (reference)
            m_bytes.append(reference);
        else if (code < 0x80 && code >= 0x20)
            m_bytes.append(char(code));
        else if (QChar::isHighSurrogate(code) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            AppendUtf8(m_bytes, QChar::surrogateToUcs4(code, text.at(++i).unicode()));
        else if (IsXmlCharacter(code))
            AppendUtf8(m_bytes, code);
    }
}
