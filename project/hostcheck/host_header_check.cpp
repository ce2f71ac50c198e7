// A host's use of the facade, compiled with only the public headers and Qt on the include path.

#include "CLisenceWidgetBase.h"
#include "CMemberManager.h"
#include "CPathConfig.h"

#include <QObject>
#include <QWidget>

namespace {

// The offers page a host's factory hands to the member window.
class CHostOffersPage : public CLisenceWidgetBase
{
public:
    using CLisenceWidgetBase::CLisenceWidgetBase;
    void UpdateData(const STMemberInfo &info) override { setToolTip(info.email); }
    QScrollBar *GetScrollBar() override { return nullptr; }
};

[[maybe_unused]] void DriveTheFacade(QWidget *window)
{
    CMemberManager *member = CMemberManager::GetInstance(window);
    member->InitData("100", "brand", "Product", true);
    member->SetCurrentLanguage("English");
    member->DisableThirdPartyLoginType({ThirdLoginWeChat});
    member->SetCreateLicenseWidgetCallBack([] { return new CHostOffersPage(nullptr); });
    QObject::connect(member, &CMemberManager::SignalMemberStateChanged, window,
                     [member] { member->GetMemberState(); });
    QObject::connect(member, &CMemberManager::SignalGetCouponCount, window,
                     [](int, const QString &) {});
    member->ShowLoginDialog(window, true);
    member->OpenLicenseUrl("https://shop.example.com/buy?item=1", QString());
    window->setWindowFilePath(CPathConfig::GetDataPath());
}

} // namespace
