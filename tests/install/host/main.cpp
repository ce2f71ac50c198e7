// The smallest host: creates the facade, starts it with a product identity and prints where the
// library keeps the member's files, for the install test to check.
#include "CMemberManager.h"
#include "CPathConfig.h"

#include <QApplication>

#include <cstdio>

#if __has_include("CMemberHandler.h")
#error "the library's internal headers reach the host"
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CMemberManager *member = CMemberManager::GetInstance(&app);
    member->InitData("7", "brand", "Install Host", true);
    std::printf("data %s\n", qPrintable(CPathConfig::GetDataPath()));
    return member->property("initialized").toBool() ? 0 : 1;
}
