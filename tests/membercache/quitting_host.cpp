// A host that quits right after start-up, while the public IP lookup may still wait.

#include "CCacheMemberData.h"
#include "CHostBundle.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CHostBundle::Init();
    CCacheMemberData::GetInstance()->InitData("p7", "KXQuitBrand", "Studio", true);
    // Without its event loop, after the lookup has started: the lookup is then in flight when
    // the application object goes.
    if (app.arguments().contains("--no-loop")) {
        QThread::msleep(300);
        return 0;
    }
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
