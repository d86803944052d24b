#pragma once

#include <json/value.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct Message
{
    int session;
    int type;
    int error;
    std::string text;

    Json::Value AsJson() const;
};

std::ostream& operator<<(std::ostream& out, const Message& message);

constexpr int kAnySession = -1;

// Collects the library's messages. Any thread may use it.
class Messages
{
public:
    // The oldest message of that type that no Await has returned yet. Throws, and so fails the test with a
    // list of what did arrive, when none comes.
    Message Await(int type, int session = kAnySession);

    // The same, while the runtime's clock jumps ahead by `step` every millisecond.
    Message AwaitJumping(std::chrono::milliseconds step, int type, int session = kAnySession);

    // What has arrived so far, awaited or not. To show that a message never comes, first await a later one
    // or finish the library.
    std::vector<Message> Received(int type, int session = kAnySession) const;
    std::vector<int> Types(int session = kAnySession) const;
    std::vector<Message> All(int session = kAnySession) const;

    // Runs inside the message handler, before the message can be awaited.
    void OnMessage(std::function<void(const Message&)> hook);

protected:
    static void Handler(int session, int type, int error, const char* text, void* user);

private:
    struct Entry
    {
        Message message;
        bool awaited = false;
    };

    std::optional<Message> Take(int type, int session);
    [[noreturn]] void ReportMissing(int type) const;

    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
    std::function<void(const Message&)> m_hook;
};
