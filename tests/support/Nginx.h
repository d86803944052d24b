#pragma once

#include "support/Loopback.h"
#include "support/Process.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

// A real web server on loopback, which serves the files under Root() through four doors. While it lives, the
// process trusts the certificates of Door::Tls and Door::TlsForAnotherName.
class Nginx
{
public:
    enum class Door
    {
        Plain,
        Tls,
        TlsUntrusted,
        TlsForAnotherName
    };

    Nginx();
    ~Nginx();

    std::filesystem::path Root() const { return m_folder / "root"; }
    std::string Url(Door door, const std::string& path, const std::string& host = "127.0.0.1") const;

    // One line for each request served so far: protocol, TLS version, target.
    std::string AccessLog() const;

private:
    std::string Server(Door door, const std::string& certifiedNames, bool trusted);

    std::filesystem::path m_folder;
    std::array<LoopbackPort, 4> m_ports;
    std::string m_trusted;
    std::optional<Process> m_process;
};
