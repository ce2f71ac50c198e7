#pragma once
// The fake host bundle a test executable runs in: Contents/MacOS/<test> with
// Contents/Resources/Member/ beside it, laid out by the test build.

#include <QByteArray>
#include <QString>

class CHostBundle
{
public:
    // Points the library's paths at this bundle, as the facade's constructor would.
    static void Init();
    // Init, then the log file and the member files, as a host's start-up sets them up.
    static void StartLibrary();

    // Contents/Resources/Member/ of this bundle, with a trailing "/".
    static QString MemberResources();

    // Writes a file below Contents/Resources/Member/, creating its folders.
    static bool WriteResource(const QString &relativePath, const QByteArray &content);
};
