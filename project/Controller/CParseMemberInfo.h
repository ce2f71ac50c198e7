#pragma once
// Reads and writes the two member files of the data folder: the member data file (account,
// profile, benefits) and the offers file. Static only; called on the application's thread, since
// the member's password value and token go to the credential store, not into the file (a file
// written before the store keeps its own until the store has taken them).

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

class CXmlInput;
class CXmlOutput;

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
    // the file then stays as it was. What a failed write was to hold is read in its place for
    // the rest of the process, and the next write tries again with it.
    static bool WirteAccountInfo(const STMemberInfo &info);
    // The account and the profile in one write, as a profile answer brings them.
    static bool WirteAccountAndBaseInfo(const STMemberInfo &info);
    // Replace every "base" or "permission" element of the file by one new last element. A file
    // that cannot be read or parsed is left as it is: the session reads the new elements in its
    // place until an account write replaces it.
    static bool WirteBaseInfo(const STMemberInfo &info);
    static bool WirtePermissionInfo(const QVector<STPermissionInfo> &permissions);
    static bool WirteNonTokenInfo(const NonTokenCache &cache);

    // Also deletes the stored credentials.
    static void RemoveMemberData();
    static void RemoveNonTokenInfo();

private:
    struct STFileSlot;
    static STFileSlot DataFileSlot();
    static STFileSlot NonTokenSlot();

    using ElementWriter = std::function<void(CXmlOutput &)>;

    static bool WriteAccount(const STMemberInfo &info, bool withProfile);
    static bool ReplaceRootElement(const char *tagName, const ElementWriter &write);
    // Called with m_mutex held. Empty when there is no file yet; false when it cannot be read.
    static bool LoadForRewrite(std::optional<QByteArray> &payload);

    static QString ms_strDataFilePath;
    static QString m_qStrNonTokenDataFilePath;
    static QMutex m_mutex;
    static QMutex m_mutexNonToken;
    // Bumped by every write, so a late retry of a removal spares a file written since.
    static quint64 s_dataFileGeneration;
    static quint64 s_nonTokenFileGeneration;
    // What a failed write was to put into the file, until a write succeeds or the file goes.
    static std::optional<QByteArray> s_unsavedDataFile;
    static std::optional<QByteArray> s_unsavedNonTokenFile;
    // The member data file could not be read or parsed: s_unsavedDataFile holds what the session
    // was given, which only a whole new file (an account write) may replace it with.
    static bool s_isDataFileLeft;
};

// The XML steps of the member data file; no lock of their own.
// Starts the root of a new member data file; the caller ends it.
KXMEMBER_EXPORT void CreateMemberDataFile(CXmlOutput &output);
// Appends one benefit per child element of the input's current "permission" element.
KXMEMBER_EXPORT void ReadPermissionInfo(CXmlInput &input, QVector<STPermissionInfo> &permissions);
// Appends the items, child benefits and attached offers of the input's current benefit element.
KXMEMBER_EXPORT void AddPermission(CXmlInput &input, STPermissionInfo &permission);
// Writes one "permission_node" for the benefit.
KXMEMBER_EXPORT void AddPermission(CXmlOutput &output, const STPermissionInfo &permission);
