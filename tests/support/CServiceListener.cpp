/*
 * Hands every accepted socket descriptor to a new connection object whose parent is the listener,
 * so none outlives it.
 */
#include "CServiceListener.h"

#include "CServiceConnection.h"

CServiceListener::CServiceListener(const STServerIdentity &identity,
                                   const ServiceResponder &responder)
    : m_identity(identity)
    , m_responder(responder)
{ }

void CServiceListener::incomingConnection(qintptr descriptor)
{
    new CServiceConnection(descriptor, m_identity, m_responder, this);
}
