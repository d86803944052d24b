/*
 * Builds a folder with configuration, keys and certificates, runs nginx on it as a child, and
 * waits until all four ports accept. Server returns one door's configuration and also collects its
 * certificate in m_trusted, so every call to it must come before trusted.pem is written.
 */
#include "support/Nginx.h"

#include "support/Folders.h"
#include "support/Waiting.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

Nginx::Nginx() : m_folder(MakeTempFolder())
{
    std::filesystem::create_directory(Root());
    // With neither daemon nor master, the server is the direct child itself, so the signals of
    // m_process reach it.
    std::string config =
        "daemon off; master_process off; pid nginx.pid; events {}\n"
        "http { root root; sendfile on; ssl_protocols TLSv1.2 TLSv1.3;\n"
        "log_format short '$server_protocol $ssl_protocol $request_uri'; access_log access.log short;\n";
    for (const std::string module : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        config += module + "_temp_path " + module + ";\n";
    config += Server(Door::Plain, "", false);
    config += Server(Door::Tls, "IP:127.0.0.1,DNS:localhost", true);
    // This door has the right name but no trust, the next one trust but the wrong name, so each
    // fails a single check.
    config += Server(Door::TlsUntrusted, "IP:127.0.0.1,DNS:localhost", false);
    config += Server(Door::TlsForAnotherName, "DNS:another.example", true);
    WriteFile(m_folder / "nginx.conf", config + "}\n");
    WriteFile(m_folder / "trusted.pem", m_trusted);
    setenv("SSL_CERT_FILE", (m_folder / "trusted.pem").c_str(), 1);

    m_process.emplace(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", m_folder, "-c", "nginx.conf", "-e", "error.log"});
    const auto open = [](const LoopbackPort& port) { return port.AcceptsConnections(); };
    // The ports themselves never listen here, so a connection succeeds only once nginx has opened
    // that door.
    if (!Eventually([&] { return std::all_of(m_ports.begin(), m_ports.end(), open); }))
        throw std::runtime_error("nginx did not start: " + ReadFile(m_folder / "error.log"));
}

Nginx::~Nginx()
{
    m_process->Signal(SIGKILL); // without a master process it can miss a gentler signal
}

std::string Nginx::Server(Door door, const std::string& certifiedNames, bool trusted)
{
    // The reuseport matches the option that LoopbackPort sets on its own socket; without it nginx
    // could not bind a port that is still held.
    const std::string listen =
        "server { listen " + m_ports[static_cast<size_t>(door)].Address() + " reuseport";
    if (door == Door::Plain)
        return listen + "; }\n";

    const std::string name = "door" + std::to_string(static_cast<int>(door));
    const std::string stem = m_folder / name;
    RunProgram({"openssl", "ecparam", "-name", "prime256v1", "-genkey", "-out", stem + ".key"});
    // The certificate signs itself, so adding it to the trusted file is all that trust takes.
    RunProgram({"openssl", "req", "-x509", "-key", stem + ".key", "-subj", "/CN=" + name, "-addext",
                "subjectAltName=" + certifiedNames, "-out", stem + ".pem"});
    if (trusted)
        m_trusted += ReadFile(stem + ".pem");
    return listen + " ssl; ssl_certificate " + stem + ".pem; ssl_certificate_key " + stem + ".key; }\n";
}

std::string Nginx::Url(Door door, const std::string& path, const std::string& host) const
{
    const uint16_t port = m_ports[static_cast<size_t>(door)].Number();
    return (door == Door::Plain ? "http://" : "https://") + host + ":" + std::to_string(port) + path;
}

std::string Nginx::AccessLog() const
{
    return ReadFile(m_folder / "access.log");
}
