#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct Packet
{
    int type; // a QV_DATA_ value
    std::string bytes;
};

// Collects what a data callback gets. Any thread may use it.
class Packets
{
public:
    void Add(int type, const unsigned char* data, unsigned length);

    std::vector<Packet> All() const;
    size_t Count(int type) const;

    // The first header and then all stream data: what a file of the stream would hold.
    std::string Bytes() const;

    // Waits until that many packets of the type have come in all, or that many more from now on. Both
    // throw when they do not come.
    void Await(int type, size_t count = 1) const;
    void AwaitMore(int type, size_t count = 1) const { Await(type, Count(type) + count); }

    // Runs inside the callback, once the packet is kept.
    void OnPacket(std::function<void(const Packet&)> hook);

private:
    mutable std::mutex m_lock;
    std::vector<Packet> m_packets;
    std::function<void(const Packet&)> m_hook;
};
