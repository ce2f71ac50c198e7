#pragma once
// A host's record of the facade's signals: each with its arguments, the member state the host
// reads at that moment and the time since the journal was started. Uses only the host's header,
// so the host program keeps its journal the same way.

#include "CMemberManager.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>

class CFacadeJournal : public QObject
{
public:
    struct STEvent
    {
        QString name;
        QVariantList arguments;
        int state = 0;
        qint64 atMs = 0;
    };

    explicit CFacadeJournal(CMemberManager *member, QObject *parent = nullptr);

    // Called with each event as it is recorded.
    void SetObserver(const std::function<void(const STEvent &)> &observer)
    {
        m_observer = observer;
    }
    QList<STEvent> Events() const { return m_events; }
    QStringList Names() const;
    // The events of one signal.
    QList<STEvent> Of(const QString &name) const;
    // Forgets the events and restarts the clock.
    void Clear();
    qint64 Elapsed() const { return m_clock.elapsed(); }

private:
    void Record(const QString &name, const QVariantList &arguments = {});

    CMemberManager *m_member;
    QElapsedTimer m_clock;
    QList<STEvent> m_events;
    std::function<void(const STEvent &)> m_observer;
};
