#include "MemberWindowTools.h"

#include "CAccountSamples.h"
#include "CLoadingWidget.h"
#include "CUIMemberInfo.h"
#include "CUIPermissionItem.h"

#include <QJsonArray>
#include <QLayout>
#include <QMovie>
#include <QStackedWidget>

namespace MemberWindowTools {

QList<CUIPermissionItem *> CardsInOrder(const CUIMemberInfo *window)
{
    QList<CUIPermissionItem *> cards;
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

} // namespace MemberWindowTools
