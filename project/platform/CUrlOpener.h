#pragma once
// The one way the library opens an address in the web browser. Only http and https addresses
// are opened; a test can replace the browser to see what would have been opened.

#include "kxmember_export.h"

#include <QUrl>

#include <functional>

class KXMEMBER_EXPORT CUrlOpener
{
public:
    using Browser = std::function<bool(const QUrl &url)>;

    // False for any other scheme (nothing is opened) or when the browser refused.
    static bool Open(const QUrl &url);

    // Replaces the browser; an empty one restores the system's URL handler.
    static void SetBrowser(const Browser &browser);
};
