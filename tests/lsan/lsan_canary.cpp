// A leak of the project's own kind, made where window code makes its allocations: in a timer slot
// of a shown widget, under the application's event loop. The sanitizer pass must report it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int kLostBytes = 123;
}

class CLeakCanary : public QWidget
{
public:
    void SlotLoseBytes()
    {
        // Kept out of reach through a volatile store, so the allocation is not optimised away.
        char *volatile lost = new char[kLostBytes];
        lost[0] = 1;
        lost = nullptr;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CLeakCanary canary;
    canary.show();
    QTimer::singleShot(0, &canary, &CLeakCanary::SlotLoseBytes);
    return app.exec();
}
