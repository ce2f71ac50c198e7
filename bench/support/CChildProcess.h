#pragma once
// Runs a benchmark's child program to its end and measures it from outside: the time until it
// prints its "ready" line, the time until it ends, and its peak resident memory as the kernel
// accounted it.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct STChildRun
{
    // False when the program could not start, or did not end with status 0.
    bool ok = false;
    // Zero when no line began with "ready".
    double readyMs = 0;
    double exitMs = 0;
    long peakRssKb = 0;
    QByteArray output;
    // The "ready" line without its line end.
    QByteArray readyLine;
};

class CChildProcess
{
public:
    CChildProcess() = delete;

    // The child inherits this process's environment and stderr; input is all its stdin gets.
    static STChildRun Run(const QString &program, const QStringList &arguments = {},
                          const QByteArray &input = QByteArray());
};
