#pragma once
// Reads and writes the two member files of the data folder: the member data file (account,
// profile, benefits) and the offers file. Static only; called on the application's thread,
// since the member's password value and token go to the credential store, never into a file.

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QMutex>
#include <QString>

#include <functional>

class QDomDocument;
class QDomElement;

class KXMEMBER_EXPORT CParseMemberInfo
{
public:
    CParseMemberInfo() = default;

    // Called once, before any other function.
    static void SetDataFilePath(const QString &strDataFilePath,
                                const QString &strNonTokenDataFilePath);

    // Fills the record from both files; an unreadable offers file empties its offers.
    static void ReadMemberData(STMemberInfo &info);
    // False when the member data file cannot be read or parsed; the record is then untouched.
    static bool ReadHasTokenInfo(STMemberInfo &info);
    // False when the offers file cannot be read or parsed; appends the offers otherwise.
    static bool ReadNonTokenInfo(NonTokenCache &cache);

    // The writers replace their file as a whole and return false when nothing was written;
    // the file then stays as it was.
    static bool WirteAccountInfo(const STMemberInfo &info);
    static bool WirteBaseInfo(const STMemberInfo &info);
    static bool WirtePermissionInfo(const QVector<STPermissionInfo> &permissions);
    static bool WirteNonTokenInfo(const NonTokenCache &cache);

    // Also deletes the stored credentials.
    static void RemoveMemberData();
    static void RemoveNonTokenInfo();

private:
    using ElementFiller = std::function<void(QDomDocument &, QDomElement &)>;

    static bool ReplaceRootElement(const QString &tagName, const ElementFiller &fill);
    static bool SaveMemberDocument(QDomDocument &document);

    static QString ms_strDataFilePath;
    static QString m_qStrNonTokenDataFilePath;
    static QMutex m_mutex;
    static QMutex m_mutexNonToken;
    // Bumped by every write, so a late retry of a removal spares a file written since.
    static quint64 s_dataFileGeneration;
    static quint64 s_nonTokenFileGeneration;
};

// The XML steps of the member data file; no lock of their own.
// A new document with the declaration and the empty root, returned through root.
KXMEMBER_EXPORT void CreateMemberDataFile(QDomDocument &document, QDomElement &root);
// Appends one benefit per element child of the "permission" element.
KXMEMBER_EXPORT void ReadPermissionInfo(const QDomElement &element,
                                        QVector<STPermissionInfo> &permissions);
// Appends the element's items, child benefits and attached offers to the benefit.
KXMEMBER_EXPORT void AddPermission(const QDomElement &element, STPermissionInfo &permission);
// Appends one "permission_node" for the benefit to the "permission" element.
KXMEMBER_EXPORT void AddPermission(QDomDocument &document, QDomElement &element,
                                   const STPermissionInfo &permission);
