/*
 * Looks things up in a shown member window and supplies the account data behind it, for tests that
 * drive the real widgets against a local account service. The look-ups walk the widget tree on
 * each call and keep nothing, so a list of cards goes stale once the window rebuilds. Signing in
 * works on the shared handler and cache and hands back a copy of the cached record.
 */
#include "MemberWindowTools.h"

#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CCacheMemberData.h"
#include "CLoadingWidget.h"
#include "CMemberHandler.h"
#include "CUIMemberInfo.h"
#include "CUIPermissionItem.h"

#include <QJsonArray>
#include <QLayout>
#include <QMovie>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace MemberWindowTools {

using SignInTestTools::Cache;
using SignInTestTools::Handler;

constexpr int kAnswerWaitMs = 20000;

QList<CUIPermissionItem *> CardsInOrder(const CUIMemberInfo *window)
{
    QList<CUIPermissionItem *> cards;
    // Looks two levels deep: a card lies either directly in the page's layout or in the layout of
    // a plain widget there. Each is taken where it is met, so the list keeps the layout order.
    const auto collect = [&cards](QLayout *layout) {
        for (int i = 0; i < layout->count(); ++i) {
            if (auto *card = qobject_cast<CUIPermissionItem *>(layout->itemAt(i)->widget()))
                cards << card;
            else if (QWidget *widget = layout->itemAt(i)->widget(); widget && widget->layout())
                for (int j = 0; j < widget->layout()->count(); ++j)
                    if (auto *inner
                        = qobject_cast<CUIPermissionItem *>(widget->layout()->itemAt(j)->widget()))
                        cards << inner;
        }
    };
    // The offers strip has contents of the same name: look inside the benefits page only.
    collect(window->findChild<QStackedWidget *>(QString())
                ->widget(0)
                ->findChild<QWidget *>("scrollAreaWidgetContents")
                ->layout());
    return cards;
}

bool OverlayUp(const CUIMemberInfo *window)
{
    const auto *overlay = window->findChild<CLoadingWidget *>();
    // A window without an overlay counts as down; an overlay must have a movie, whose state is
    // read unchecked.
    return overlay && overlay->findChild<QMovie *>()->state() == QMovie::Running;
}

QJsonObject WireBenefit(const QString &id, const QString &name, bool active)
{
    QJsonObject entry = CAccountSamples::Benefits().at(1).toObject();
    entry.insert("id", id);
    entry.insert("permissions_name", name);
    entry.insert("status", active ? "1" : "0");
    entry.insert("automatically_subscribe", active ? "1" : "0");
    entry.insert("failure_time_text", active ? "2031-01-31" : "2020-05-01");
    entry.insert("is_consumable", "0");
    return entry;
}

std::optional<STMemberInfo> SignInMember(const QString &email, const QString &password)
{
    // Listens before LogIn is called, so a quick result is not missed.
    QSignalSpy signedIn(&Handler(), &CMemberHandler::SignalLoginResult);
    if (!Handler().LogIn(email, password, QString(), QString()) || !signedIn.wait(kAnswerWaitMs)
        || !QTest::qWaitFor(
            [] {
                return !Cache().m_stMemberInfo.token.isEmpty()
                    && !Cache().GetQuestionInfo().isEmpty();
            },
            kAnswerWaitMs))
        return std::nullopt;
    // The rest of the facade's follow-up settles before the cases start.
    const STMemberInfo member = Cache().m_stMemberInfo;
    QTest::qWait(300);
    return member;
}

} // namespace MemberWindowTools
