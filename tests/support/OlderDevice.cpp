/*
 * Answers HTTP requests from a table of texts: the server's script reads one request per
 * connection, looks it up under the lock and sends the stored answer.
 */
#include "support/OlderDevice.h"

namespace {
std::string HttpAnswer(int status, const std::string& body)
{
    return "HTTP/1.0 " + std::to_string(status) +
           " Answer\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
} // namespace

// m_server is declared last, so its thread starts after the table exists and ends before it goes.
OlderDevice::OlderDevice()
    : m_server([this](ScriptedServer::Peer& peer) { peer.Send(AnswerTo(peer.ReadRequest())); })
{}

void OlderDevice::Answer(const std::string& requestText, const std::string& body, int status)
{
    const std::lock_guard guard(m_lock);
    m_answers[requestText] = HttpAnswer(status, body);
}

std::vector<std::string> OlderDevice::Requests(std::string_view text) const
{
    std::vector<std::string> requests = m_server.Requests();
    std::erase_if(requests, [&](const std::string& request) { return request.find(text) == request.npos; });
    return requests;
}

std::string OlderDevice::AnswerTo(const std::string& request) const
{
    const std::lock_guard guard(m_lock);
    // The map is sorted, so with "/a" and "/a/b" stored, a request for /a/b gets the answer of
    // "/a".
    for (const auto& [text, answer] : m_answers)
    {
        if (request.find(text) != request.npos)
            return answer;
    }
    return HttpAnswer(404, "");
}
