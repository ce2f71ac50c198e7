// A host's use of the facade, compiled with only the staged host headers and Qt on the include
// path.

#include "CMemberManager.h"

#include <QObject>
#include <QWidget>

namespace {

[[maybe_unused]] void DriveTheFacade(QWidget *window)
{
    CMemberManager *member = CMemberManager::GetInstance(window);
    member->InitData("100", "brand", "Product", true);
    member->SetCurrentLanguage("English");
    member->DisableThirdPartyLoginType({ThirdLoginWeChat});
    QObject::connect(member, &CMemberManager::SignalMemberStateChanged, window,
                     [member] { member->GetMemberState(); });
    QObject::connect(member, &CMemberManager::SignalGetCouponCount, window,
                     [](int, const QString &) {});
    member->ShowLoginDialog(window, true);
    member->OpenLicenseUrl("https://shop.example.com/buy?item=1", QString());
}

} // namespace
