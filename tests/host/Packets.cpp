#include "host/Packets.h"

#include "support/Waiting.h"

#include <vantrel/vantrel.h>

#include <algorithm>
#include <stdexcept>

void Packets::Add(int type, const unsigned char* data, unsigned length)
{
    const Packet packet{type, data ? std::string(data, data + length) : std::string()};
    std::unique_lock guard(m_lock);
    m_packets.push_back(packet);
    const auto hook = m_hook;
    guard.unlock();
    if (hook)
        hook(packet);
}

std::vector<Packet> Packets::All() const
{
    const std::lock_guard guard(m_lock);
    return m_packets;
}

size_t Packets::Count(int type) const
{
    const std::lock_guard guard(m_lock);
    return std::ranges::count(m_packets, type, &Packet::type);
}

std::string Packets::Bytes() const
{
    const std::lock_guard guard(m_lock);
    std::string bytes;
    for (const Packet& packet : m_packets)
    {
        if (packet.type == QV_DATA_STREAM || (packet.type == QV_DATA_HEADER && bytes.empty()))
            bytes += packet.bytes;
    }
    return bytes;
}

void Packets::Await(int type, size_t count) const
{
    if (!Eventually([&] { return Count(type) >= count; }))
        throw std::runtime_error("Only " + std::to_string(Count(type)) + " of " + std::to_string(count) +
                                 " packets of type " + std::to_string(type) + " came");
}

void Packets::OnPacket(std::function<void(const Packet&)> hook)
{
    const std::lock_guard guard(m_lock);
    m_hook = std::move(hook);
}
