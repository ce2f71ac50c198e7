#pragma once
// The share of fdatasync in one member-file write: the same bytes written side by side through
// the library's atomic, synced write and through a plain unsynced one.

#include "BenchSampling.h"

#include <QByteArray>
#include <QString>

// subject: the synced atomic write, reference: the plain write, both to a file beside path.
STSideBySide SampleSyncedAndPlainWrites(const QString &path, const QByteArray &bytes, int rounds,
                                        int warmUp);
