// A host that quits right after start-up, while the public IP lookup may still wait.

#include "CCacheMemberData.h"
#include "CHostBundle.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CHostBundle::Init();
    CCacheMemberData::GetInstance()->InitData("p7", "KXQuitBrand", "Studio", true);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
