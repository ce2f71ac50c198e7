// A host's start with the member library, as the facade runs it: paths, server type and URL
// table, logging, the member cache's InitData and the English language table. Prints "ready",
// its own milliseconds and those of the library's steps once its event loop runs, then quits.

#include "CCacheMemberData.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CUrlConfig.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

void StartMemberLibrary()
{
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    const auto serverType
        = static_cast<ENServerType>(CPublicFunction::GetServerType(CPathConfig::GetAppPath()));
    CUrlConfig::InitServerType(serverType, CPublicFunction::GetDomainInfo());
    InitLogA("KXMember.log", nullptr);
    CCacheMemberData::GetInstance()->InitData("P1001", "KXBench", "Bench Host", true);
    LanguageManager::GetInstance()->UpdateLanguage("English");
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    QElapsedTimer libraryTimer;
    libraryTimer.start();
    StartMemberLibrary();
    const double libraryMs = libraryTimer.nsecsElapsed() / 1e6;
    QTimer::singleShot(0, &app, [&] {
        std::printf("ready %.3f %.3f\n", timer.nsecsElapsed() / 1e6, libraryMs);
        std::fflush(stdout);
        // A host lives past the public IP lookup; quitting before it ends would leave the
        // lookup waiting on an application that is gone.
        QThreadPool::globalInstance()->waitForDone();
        app.quit();
    });
    return app.exec();
}
