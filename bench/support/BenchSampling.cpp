/*
 * Times functions and reduces the samples to a median. TimeMs measures one call, while the two
 * sampling functions repeat a callable that reports its own milliseconds.
 */
#include "BenchSampling.h"

#include <QElapsedTimer>

#include <algorithm>

double Median(QVector<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // An odd count has one middle value; an even one averages two: 4, 1, 3, 2 sorts to 1, 2, 3, 4,
    // middle is 2, and the result is (2 + 3) / 2 = 2.5.
    const int middle = samples.size() / 2;
    return samples.size() % 2 ? samples.at(middle)
                              : (samples.at(middle - 1) + samples.at(middle)) / 2;
}

double TimeMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

QVector<double> Sample(int rounds, int warmUp, const std::function<double()> &run)
{
    for (int i = 0; i < warmUp; ++i)
        run();
    QVector<double> samples;
    for (int i = 0; i < rounds; ++i)
        samples.append(run());
    return samples;
}

STSideBySide SampleSideBySide(int rounds, int warmUp, const std::function<double()> &subject,
                              const std::function<double()> &reference)
{
    // The warm-up results are dropped, so first-call costs stay out of the samples.
    for (int i = 0; i < warmUp; ++i) {
        subject();
        reference();
    }
    STSideBySide samples;
    for (int i = 0; i < rounds; ++i) {
        // Alternating the order keeps a slow first or second slot from favouring one side.
        if (i % 2) {
            samples.reference.append(reference());
            samples.subject.append(subject());
        } else {
            samples.subject.append(subject());
            samples.reference.append(reference());
        }
    }
    return samples;
}
