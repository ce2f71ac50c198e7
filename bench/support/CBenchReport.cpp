/*
 * Formats benchmark results as aligned text lines on standard output. Series and Note print plain
 * measurements, while the methods with a target or none go through Figure, which lays out value,
 * target and verdict. Nothing is stored between calls, so lines appear in call order.
 */
#include "CBenchReport.h"

#include "BenchSampling.h"

#include <QStringList>

#include <cstdio>

namespace {

constexpr int kLabelWidth = 46;

void PrintLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Flushed per line, so a reader of a pipe sees progress during a long run.
    std::fflush(stdout);
}

QString Number(double value)
{
    // Small values keep three decimals, larger ones one: 12.3456 prints as 12.346 and 250.04 as
    // 250.0.
    return QString::number(value, 'f', value < 100 ? 3 : 1);
}

QString Ratio(double value)
{
    return QString::number(value, 'f', 2) + "x";
}

QString Verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

} // namespace

CBenchReport::CBenchReport(const QString &title, const QStringList &conditions)
{
    PrintLine("== " + title);
    for (const QString &condition : conditions)
        PrintLine("   (" + condition + ")");
}

void CBenchReport::Series(const QString &label, const QVector<double> &samples, const QString &unit)
{
    // A negative field width aligns left, a positive one right.
    PrintLine(QString("   %1 median %2 %3  (%4 runs)")
                  .arg(label, -kLabelWidth)
                  .arg(Number(Median(samples)), 9)
                  .arg(unit)
                  .arg(samples.size()));
}

void CBenchReport::Note(const QString &label, double value, const QString &unit)
{
    PrintLine(
        QString("   %1        %2 %3").arg(label, -kLabelWidth).arg(Number(value), 9).arg(unit));
}

void CBenchReport::RatioAtMost(const QString &label, double ratio, double target)
{
    // The unrounded ratio is compared: 1.204 against 1.2 prints as 1.20x but is not met.
    Figure(label, Ratio(ratio), "<= " + Ratio(target), Verdict(ratio <= target));
}

void CBenchReport::Below(const QString &label, double value, const QString &unit, double limit)
{
    Figure(label, Number(value) + " " + unit, "< " + QString::number(limit) + " " + unit,
           Verdict(value < limit));
}

void CBenchReport::Untargeted(const QString &label, double value, const QString &unit)
{
    Figure(label, unit == "x" ? Ratio(value) : Number(value) + " " + unit, "none set", QString());
}

void CBenchReport::Figure(const QString &label, const QString &value, const QString &target,
                          const QString &verdict)
{
    // The label gives up 7 columns to the word FIGURE and its space, so it ends where the labels
    // of Series and Note end.
    PrintLine(QString("   FIGURE %1 %2   target %3   %4")
                  .arg(label, -(kLabelWidth - 7))
                  .arg(value, 12)
                  .arg(target, -12)
                  .arg(verdict));
}
