#pragma once
// Writes an XML document as UTF-8 in the layout of QDomDocument::toByteArray(1): the
// declaration, one element per line indented one space per level, a text kept on the line of
// its neighbours. Characters XML cannot hold are left out, so whatever is written reads back.
// A plain value, filled by one writer.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class CXmlInput;

class KXMEMBER_EXPORT CXmlOutput
{
public:
    // Starts the document with the declaration of version 1.0 in UTF-8.
    CXmlOutput();

    // Names are UTF-8 and written as they are.
    void StartElement(const QByteArray &name);
    // Only between StartElement and the element's first child.
    void Attribute(const char *name, const QString &value);
    void Attribute(const char *name, int value);
    void EndElement();

    // Which attributes of a copied element stay; all of them by default.
    using AttributeFilter = std::function<bool(const QStringRef &name)>;
    // Starts an element with the name and attributes of the input's current element, leaving out
    // attributes whose names cannot stand in a document.
    void CopyStartTag(CXmlInput &input, const AttributeFilter &keep = {});
    // Copies the input's current node: an element with all it holds (the input is left at its
    // end), a text or a comment.
    void CopyNode(CXmlInput &input, const AttributeFilter &keep = {});

    // The document; complete once every element has ended.
    const QByteArray &Bytes() const { return m_bytes; }

private:
    enum class ENNode
    {
        Element,
        Text
    };
    enum class ENEscape
    {
        None,
        Text,
        Attribute
    };

    void Text(const QString &text);
    void Comment(const QString &text);
    void BeginNode(ENNode node);
    void Indent();
    void Append(const QString &text, ENEscape escape);

    QByteArray m_bytes;
    QVector<QByteArray> m_open;
    // The start tag of the innermost element still lacks its ">".
    bool m_isTagOpen = false;
    // A line ends before the next node unless that node is a text.
    bool m_isLineOpen = false;
    bool m_isAfterText = false;
};
