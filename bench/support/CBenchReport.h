#pragma once
// Prints one benchmark's medians and its figures, each with its target and whether it was met.
// Targets live here, in the report: a missed target is news, not a failure of the run.

#include <QString>
#include <QStringList>
#include <QVector>

class CBenchReport
{
public:
    // Prints the title and, below it, the conditions of the run.
    explicit CBenchReport(const QString &title, const QStringList &conditions = {});

    // One side of a figure: its median and the number of runs.
    void Series(const QString &label, const QVector<double> &samples, const QString &unit = "ms");
    // A measured value that has no target of its own.
    void Note(const QString &label, double value, const QString &unit);

    // A figure met when it is at most the target ratio.
    void RatioAtMost(const QString &label, double ratio, double target);
    // A figure met when it is below the limit.
    void Below(const QString &label, double value, const QString &unit, double limit);
    // A figure that no target has been set for.
    void Untargeted(const QString &label, double value, const QString &unit);

private:
    static void Figure(const QString &label, const QString &value, const QString &target,
                       const QString &verdict);
};
