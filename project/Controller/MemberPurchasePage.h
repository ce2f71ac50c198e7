#pragma once
// The purchase page behind the facade's OpenLicenseUrl, for the library's own cards too: they
// learn whether the page opened, which the host's void call does not tell.

class QString;

namespace member_purchase {

// Opens url with the member's sign-in and the product's parameters, and data (a benefit's JSON,
// or empty) as "uc_data"; false when the address is refused or the browser did not open it.
bool OpenPage(const QString &strUrl, const QString &strData);

} // namespace member_purchase
