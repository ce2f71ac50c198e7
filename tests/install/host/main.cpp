// The smallest host: creates the facade and starts it with a product identity.
#include "CMemberManager.h"

#include <QApplication>

#if __has_include("CMemberHandler.h")
#error "the library's internal headers reach the host"
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CMemberManager *member = CMemberManager::GetInstance(&app);
    member->InitData("7", "brand", "Install Host", true);
    return member->property("initialized").toBool() ? 0 : 1;
}
