/*
 * Checks an address's validity and scheme before passing it to a replaceable, process-wide browser
 * function. The check comes before the replaceable part, so a substituted browser also sees only
 * http and https addresses.
 */
#include "CUrlOpener.h"

#include "KXLog.h"

#include <QDesktopServices>

namespace {

bool SystemBrowser(const QUrl &url)
{
    // True means the system accepted the request, not that the page loaded.
    return QDesktopServices::openUrl(url);
}

CUrlOpener::Browser &CurrentBrowser()
{
    static CUrlOpener::Browser browser = SystemBrowser;
    return browser;
}

} // namespace

bool CUrlOpener::Open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https")) {
        // The address may carry protected parameters; its scheme is all the log needs.
        KXLOG("refused to open an address with scheme \"%s\"", scheme.toUtf8().constData());
        return false;
    }
    return CurrentBrowser()(url);
}

void CUrlOpener::SetBrowser(const Browser &browser)
{
    CurrentBrowser() = browser ? browser : Browser(SystemBrowser);
}
