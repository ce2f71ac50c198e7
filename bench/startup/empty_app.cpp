// An empty QApplication start, the reference of the start-up benchmark: it prints "ready" with
// its own milliseconds once its event loop runs, then quits.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&] {
        std::printf("ready %.3f\n", timer.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
