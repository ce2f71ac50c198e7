#pragma once
// The host a fuzz target runs in, made once per process: a Qt application, the data folder and
// the host files in a fresh temporary folder, and no session bus, so no input reaches a keyring.

#include "CFileScrambler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

class CFuzzHost
{
public:
    static CFuzzHost &Get();

    // The folder that stands in for the host executable's folder, with a trailing "/": the
    // argument of the readers that look for "../Resources/Member/<file>" from there.
    QString AppPath() const;

    // Replaces <AppPath>/../Resources/Member/<name> with the bytes.
    bool WriteMemberFile(const QString &name, const QByteArray &content) const;

    // Writes the bytes as the table of a language of its own in the bundle's language folder
    // (removed with the host) and returns the language's name.
    QString WriteLanguageTable(const QByteArray &content) const;

    // Replaces the file with the bytes; false when it could not be written.
    static bool WriteFile(const QString &path, const QByteArray &content);

    // Writes the bytes to the member file as they are and reads it, as a damaged file would be
    // read; then writes them scrambled, as the library writes its member files, and reads it
    // again. True when that second read succeeded.
    template<typename Read>
    static bool ReadRawAndScrambled(const QString &path, const QByteArray &bytes, Read read)
    {
        if (WriteFile(path, bytes))
            read();
        return CFileScrambler::WriteFile(path, bytes) && read();
    }

    // Deletes what was released with deleteLater, as the host's event loop would after the
    // input: the credential store releases its jobs so, and they would pile up otherwise.
    static void ReleaseDeferred();

    static QByteArray Bytes(const uint8_t *data, size_t size);

    CFuzzHost(const CFuzzHost &) = delete;
    CFuzzHost &operator=(const CFuzzHost &) = delete;

private:
    CFuzzHost();
    ~CFuzzHost();

    QString LanguageTablePath() const;

    // Before the application: the process settings it and the library read.
    bool m_prepared;
    int m_argc = 1;
    char m_arg0[8] = "kxfuzz";
    char *m_argv[2] = {m_arg0, nullptr};
    QCoreApplication m_application;
    QTemporaryDir m_folder;
    QString m_languageName;
};
