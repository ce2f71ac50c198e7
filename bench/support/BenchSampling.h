#pragma once
// Timing helpers of the benchmarks: the two sides of a figure are timed in alternation within one
// run, so the noise of a shared machine falls on both alike, and compared by their medians.

#include <QVector>

#include <functional>

// Milliseconds per run of each side.
struct STSideBySide
{
    QVector<double> subject;
    QVector<double> reference;
};

double Median(QVector<double> samples);

// Times one call of the function, in milliseconds.
double TimeMs(const std::function<void()> &run);

// Runs the function warmUp times untimed, then rounds times, each returning its milliseconds.
QVector<double> Sample(int rounds, int warmUp, const std::function<double()> &run);

// Runs each side warmUp times untimed, then rounds times each, alternating which side goes first.
STSideBySide SampleSideBySide(int rounds, int warmUp, const std::function<double()> &subject,
                              const std::function<double()> &reference);
