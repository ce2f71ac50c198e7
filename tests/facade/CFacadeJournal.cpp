/*
 * Turns the facade's signals into one list of events in the order they arrive. The connections end
 * in Record(), which adds the member state and the elapsed time, stores the event and then hands
 * it to the observer, if one is set. Names() and Of() copy what they need out of that list.
 */
#include "CFacadeJournal.h"

CFacadeJournal::CFacadeJournal(CMemberManager *member, QObject *parent)
    : QObject(parent)
    , m_member(member)
{
    m_clock.start();
    using M = CMemberManager;
    connect(member, &M::SignalMemberStateChanged, this, [this] { Record("state"); });
    connect(member, &M::SignalRefreshFinished, this,
            [this](bool success) { Record("refresh", {success}); });
    connect(member, &M::SignalCreateSuccess, this, [this] { Record("created"); });
    connect(member, &M::SignalLoginSuccess, this, [this] { Record("login"); });
    connect(member, &M::SignalMemberError, this, [this](int code) { Record("error", {code}); });
    connect(member, &M::SignalCancelSubscribe, this,
            [this](bool success) { Record("cancel", {success}); });
    connect(member, &M::SignalGetCouponCount, this, [this](int count, const QString &url) {
        Record("coupons", {count, url});
    });
    connect(member, &M::SignalRefreshSkuFinished, this,
            [this](bool success) { Record("sku", {success}); });
}

QStringList CFacadeJournal::Names() const
{
    QStringList names;
    for (const STEvent &event : m_events)
        names << event.name;
    return names;
}

QList<CFacadeJournal::STEvent> CFacadeJournal::Of(const QString &name) const
{
    QList<STEvent> events;
    for (const STEvent &event : m_events) {
        if (event.name == name)
            events << event;
    }
    return events;
}

void CFacadeJournal::Clear()
{
    m_events.clear();
    m_clock.restart();
}

void CFacadeJournal::Record(const QString &name, const QVariantList &arguments)
{
    // The state is read while the signal is being delivered, so it is what a host's own slot could
    // read then.
    const STEvent event {name, arguments, m_member->GetMemberState(), m_clock.elapsed()};
    // Stored before the observer runs, so an observer that calls Events() finds this event there.
    m_events << event;
    if (m_observer)
        m_observer(event);
}
