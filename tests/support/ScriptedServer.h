#pragma once

#include "support/Loopback.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A server on loopback that does exactly what a test tells it, for the answers that no real one gives.
// It runs the script for one connection after another, and closes each when the script returns.
class ScriptedServer
{
public:
    class Peer
    {
    public:
        // The head, with as much body as its "Content-Length" announces. Also kept for Requests().
        std::string ReadRequest();
        // False once the client has gone.
        bool Send(std::string_view bytes) const;
        // Ends what the server sends, while it still reads what the client sends.
        void CloseForWriting() const;
        // Stays silent until the client closes, or the server is destroyed.
        void WaitForClose() const;

    private:
        friend class ScriptedServer;
        Peer(ScriptedServer& server, int socket) : m_server(server), m_socket(socket) {}

        ScriptedServer& m_server;
        int m_socket;
    };

    explicit ScriptedServer(std::function<void(Peer&)> script);
    // Answers every request with these bytes.
    explicit ScriptedServer(std::string answer);
    ~ScriptedServer();

    uint16_t Port() const { return m_port.Number(); }
    std::string Url(const std::string& path = "/") const { return "http://" + m_port.Address() + path; }
    std::vector<std::string> Requests() const;

private:
    void Serve(const std::function<void(Peer&)>& script);

    LoopbackPort m_port;
    const int m_listener = m_port.Listen();

    mutable std::mutex m_lock; // guards the next three
    std::vector<std::string> m_requests;
    int m_connection = -1;
    bool m_stopping = false;

    std::thread m_thread;
};
