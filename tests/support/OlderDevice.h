#pragma once

#include "support/ScriptedServer.h"

#include <map>

// The HTTP side of a device of the older generation, on loopback. Any thread may use it.
class OlderDevice
{
public:
    OlderDevice();

    // From now on a request that contains the text gets this answer. Any other one gets 404.
    void Answer(const std::string& requestText, const std::string& body, int status = 200);

    uint16_t Port() const { return m_server.Port(); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

    // Those that contain the text, whole and oldest first.
    std::vector<std::string> Requests(std::string_view text = {}) const;

private:
    std::string AnswerTo(const std::string& request) const;

    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_answers;
    ScriptedServer m_server;
};
