#include "stream/StreamRegistry.h"

#include "stream/StreamLink.h"

#include <algorithm>

namespace {
thread_local const CStreamRegistry::Lease* innermostLease = nullptr;
}

CStreamRegistry::Lease::Lease(int session) : m_outer(innermostLease)
{
    CStreamRegistry& registry = GetInstance();
    const WPX_Guard guard(&registry.m_lock);
    const auto entry = registry.m_links.find(session);
    if (entry == registry.m_links.end())
        return;
    registry.m_leased.push_back(entry->second);
    m_link = entry->second;
    innermostLease = this;
}

CStreamRegistry::Lease::Lease(CStreamLink& link) : m_link(&link), m_outer(innermostLease)
{
    CStreamRegistry& registry = GetInstance();
    const WPX_Guard guard(&registry.m_lock);
    registry.m_leased.push_back(m_link);
    innermostLease = this;
}

CStreamRegistry::Lease::~Lease()
{
    if (!m_link)
        return;
    innermostLease = m_outer;

    CStreamRegistry& registry = GetInstance();
    const WPX_Guard guard(&registry.m_lock);
    registry.m_leased.erase(std::find(registry.m_leased.begin(), registry.m_leased.end(), m_link));
    if (registry.m_waiters > 0)
        registry.m_leaseEnded.NotifyAll();
}

void CStreamRegistry::Register(int session, CStreamLink& link)
{
    const WPX_Guard guard(&m_lock);
    m_links[session] = &link;
}

void CStreamRegistry::Unregister(int session, const CStreamLink& link)
{
    const WPX_Guard guard(&m_lock);
    if (const auto entry = m_links.find(session); entry != m_links.end() && entry->second == &link)
        m_links.erase(entry);
}

void CStreamRegistry::WaitForCallbacks(const CStreamLink& link)
{
    const WPX_Guard guard(&m_lock);
    ++m_waiters;
    while (std::find(m_leased.begin(), m_leased.end(), &link) != m_leased.end())
        m_leaseEnded.Wait(m_lock);
    --m_waiters;
}

bool CStreamRegistry::IsInCallbackOf(const CStreamTrans& front)
{
    for (const Lease* lease = innermostLease; lease; lease = lease->m_outer)
    {
        if (&lease->m_link->Front() == &front)
            return true;
    }
    return false;
}
