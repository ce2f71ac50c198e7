/*
 * Times two ways of writing the same bytes to one probe file, taking turns, and removes the file
 * afterwards.
 */
#include "BenchSync.h"

#include "CAtomicFile.h"

#include <QFile>

STSideBySide SampleSyncedAndPlainWrites(const QString &path, const QByteArray &bytes, int rounds,
                                        int warmUp)
{
    // A sibling name keeps the probe in the same folder while leaving the file at path untouched.
    const QString probe = path + ".sync-probe";
    const STSideBySide samples = SampleSideBySide(
        rounds, warmUp, [&] { return TimeMs([&] { CAtomicFile::Write(probe, bytes); }); },
        [&] {
            return TimeMs([&] {
                QFile file(probe);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(bytes);
            });
        });
    QFile::remove(probe);
    return samples;
}
