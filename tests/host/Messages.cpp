#include "host/Messages.h"

#include "host/Descriptions.h"
#include "support/Waiting.h"

#include <sstream>
#include <stdexcept>

namespace {
bool Concerns(const Message& message, int session)
{
    return session == kAnySession || message.session == session;
}
} // namespace

Json::Value Message::AsJson() const
{
    return JsonOf(text);
}

std::ostream& operator<<(std::ostream& out, const Message& message)
{
    return out << "{session " << message.session << ", type " << message.type << ", error " << message.error
               << ", \"" << message.text << "\"}";
}

Message Messages::Await(int type, int session)
{
    std::optional<Message> message;
    if (!Eventually([&] { return (message = Take(type, session)).has_value(); }))
        ReportMissing(type);
    return *message;
}

Message Messages::AwaitJumping(std::chrono::milliseconds step, int type, int session)
{
    std::optional<Message> message;
    if (!JumpUntil(step, [&] { return (message = Take(type, session)).has_value(); }))
        ReportMissing(type);
    return *message;
}

std::vector<Message> Messages::Received(int type, int session) const
{
    const std::lock_guard guard(m_lock);
    std::vector<Message> messages;
    for (const Entry& entry : m_entries)
    {
        if (entry.message.type == type && Concerns(entry.message, session))
            messages.push_back(entry.message);
    }
    return messages;
}

std::vector<int> Messages::Types(int session) const
{
    std::vector<int> types;
    for (const Message& message : All(session))
        types.push_back(message.type);
    return types;
}

std::vector<Message> Messages::All(int session) const
{
    const std::lock_guard guard(m_lock);
    std::vector<Message> messages;
    for (const Entry& entry : m_entries)
    {
        if (Concerns(entry.message, session))
            messages.push_back(entry.message);
    }
    return messages;
}

void Messages::OnMessage(std::function<void(const Message&)> hook)
{
    const std::lock_guard guard(m_lock);
    m_hook = std::move(hook);
}

void Messages::Handler(int session, int type, int error, const char* text, void* user)
{
    auto& self = *static_cast<Messages*>(user);
    const Message message{session, type, error, text};

    std::unique_lock guard(self.m_lock);
    if (const auto hook = self.m_hook)
    {
        guard.unlock();
        hook(message);
        guard.lock();
    }
    self.m_entries.push_back({message});
}

std::optional<Message> Messages::Take(int type, int session)
{
    const std::lock_guard guard(m_lock);
    for (Entry& entry : m_entries)
    {
        if (!entry.awaited && entry.message.type == type && Concerns(entry.message, session))
        {
            entry.awaited = true;
            return entry.message;
        }
    }
    return std::nullopt;
}

void Messages::ReportMissing(int type) const
{
    std::ostringstream report;
    report << "No message " << type << " came. These did:";
    const std::lock_guard guard(m_lock);
    for (const Entry& entry : m_entries)
        report << "\n  " << entry.message;
    throw std::runtime_error(report.str());
}
