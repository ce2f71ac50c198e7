// kxmember-host: an example host with windows. Opens a small main window, starts the member
// centre through its facade and lets a person sign in and open the member centre; the library's
// windows take their look from the host's style sheet.
//
//   kxmember-host [--domestic] [--language English|Chinese|Arabic] [--offers-page]
//                 [--ca-file PATH]
//
// Standard output gets one line per facade signal and member state, then "ready" once the window
// is shown (see CHostWindow).

#include "CHostOffersPage.h"
#include "CHostWindow.h"
#include "CMemberManager.h"
#include "ExampleSupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include <cstdio>

namespace {

const QStringList kLanguages = {"English", "Chinese", "Arabic"};

int Fail(const QString &message)
{
    std::fprintf(stderr, "kxmember-host: %s\n", message.toUtf8().constData());
    return 2;
}

QString HostStyleSheet()
{
    QFile file(":/kxmember-host/kxmember-host.qss");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Example host with windows of the member library.");
    parser.addHelpOption();
    const QCommandLineOption domestic("domestic", "The domestic service and sign-in dialog.");
    const QCommandLineOption language("language", "English, Chinese or Arabic.", "name", "English");
    const QCommandLineOption offersPage("offers-page",
                                        "The member window shows the host's own offers page.");
    const QCommandLineOption caFile(
        "ca-file", "Demo only: also trust this CA certificate (PEM), the local service's test CA.",
        "path");
    parser.addOptions({domestic, language, offersPage, caFile});
    parser.process(app);

    if (!kLanguages.contains(parser.value(language)))
        return Fail("--language takes " + kLanguages.join(", "));
    if (parser.isSet(caFile) && !KXExample::TrustCaFile(parser.value(caFile)))
        return Fail("no CA certificate in " + parser.value(caFile));
    const QString styleSheet = HostStyleSheet();
    if (styleSheet.isEmpty())
        return Fail("the style sheet resource is missing");
    // Before the facade makes any window, so each is polished with it from the start.
    app.setStyleSheet(styleSheet);

    CHostWindow window;
    window.show();
    CMemberManager *member = CMemberManager::GetInstance(&window);
    if (parser.isSet(offersPage))
        member->SetCreateLicenseWidgetCallBack(
            [name = parser.value(language)] { return new CHostOffersPage(name); });
    window.Attach(member);
    // Product id, brand, product name and the variant of the service.
    member->InitData("p7", "kxdemo", "KXMemberHost", !parser.isSet(domestic));
    window.WatchMemberState();
    member->SetCurrentLanguage(parser.value(language));
    window.AnnounceReadyWhenExposed();
    return app.exec();
}
