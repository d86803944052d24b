/*
 * Runs the script against one accepted connection after another, on one thread, while Peer reads,
 * records and sends. The destructor uses m_connection and m_stopping, both under m_lock, to break
 * off a blocked accept or receive before it joins the thread.
 */
#include "support/ScriptedServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {
bool ReceiveMore(int socket, std::string& received)
{
    char buffer[4096];
    const ssize_t count = TEMP_FAILURE_RETRY(recv(socket, buffer, sizeof(buffer), 0));
    if (count > 0)
        received.append(buffer, count);
    return count > 0;
}

bool IsWholeRequest(const std::string& received)
{
    constexpr std::string_view kHeadEnd = "\r\n\r\n";
    constexpr std::string_view kLengthHeader = "Content-Length: ";
    const size_t headEnd = received.find(kHeadEnd);
    const size_t header = received.find(kLengthHeader);
    // A missing header is npos and so never below headEnd, and one inside the body lies above it;
    // both give 0. With "Content-Length: 5" the request is whole five bytes after the empty line.
    const size_t bodySize = header < headEnd ? atol(&received[header + kLengthHeader.size()]) : 0;
    return headEnd != received.npos && received.size() >= headEnd + kHeadEnd.size() + bodySize;
}
} // namespace

std::string ScriptedServer::Peer::ReadRequest()
{
    std::string request;
    while (!IsWholeRequest(request) && ReceiveMore(m_socket, request))
        continue;
    const std::lock_guard guard(m_server.m_lock);
    // Recorded even when the client closed early, so an entry may be partial or empty.
    m_server.m_requests.push_back(request);
    return request;
}

bool ScriptedServer::Peer::Send(std::string_view bytes) const
{
    return send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void ScriptedServer::Peer::CloseForWriting() const
{
    shutdown(m_socket, SHUT_WR);
}

void ScriptedServer::Peer::WaitForClose() const
{
    for (std::string ignored; ReceiveMore(m_socket, ignored);)
        ignored.clear();
}

ScriptedServer::ScriptedServer(std::function<void(Peer&)> script)
    : m_thread([this, script = std::move(script)] { Serve(script); })
{}

ScriptedServer::ScriptedServer(std::string answer)
    : ScriptedServer([answer = std::move(answer)](Peer& peer) {
          peer.ReadRequest();
          peer.Send(answer);
      })
{}

ScriptedServer::~ScriptedServer()
{
    {
        // Under the lock the thread cannot close the connection meanwhile, so shutdown cannot hit
        // a reused descriptor.
        const std::lock_guard guard(m_lock);
        m_stopping = true;
        shutdown(m_listener, SHUT_RDWR);
        shutdown(m_connection, SHUT_RDWR);
    }
    m_thread.join();
}

std::vector<std::string> ScriptedServer::Requests() const
{
    const std::lock_guard guard(m_lock);
    return m_requests;
}

void ScriptedServer::Serve(const std::function<void(Peer&)>& script)
{
    for (int socket; (socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
    {
        std::unique_lock lock(m_lock);
        m_connection = socket;
        // A connection accepted after the destructor's shutdown would never be woken, so its
        // script is not run.
        if (!m_stopping)
        {
            // The script must run unlocked, since ReadRequest and the destructor take the same
            // lock.
            lock.unlock();
            Peer peer(*this, socket);
            script(peer);
            lock.lock();
        }
        close(std::exchange(m_connection, -1));
    }
}
