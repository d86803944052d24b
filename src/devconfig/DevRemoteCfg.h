#pragma once

#include "core/Httpclient.h"

#include <span>
#include <string>
#include <string_view>

enum class KestraPasswordCheck
{
    Off, // for the polls that follow a command which has passed it
    On
};

// One request to a device's configuration, made on the caller's thread. Connecting, sending and receiving the
// body each take up to the time-out; the wait for the head ends after as long without data.
//
// An operation returns 0; or the HTTP status, when that is 300 or more or the body did not arrive; or -1.
// Both failures leave a last error. `auth` is the Base64 text of the credentials, or null. An output gets
// what fits of the answer and a NUL, and is empty after a failure.
class CDevRemoteCfg
{
public:
    // The room that the library gives the answers that it reads itself.
    static constexpr size_t kAnswerSize = 10240;
    static constexpr std::chrono::milliseconds kDefaultTimeout = 5s;

    explicit CDevRemoteCfg(std::chrono::milliseconds timeout = kDefaultTimeout)
        : m_timeout(std::max(timeout, 0ms))
    {}

    // A GET and a PUT, or for a Kestra URL a command: an empty one, and the body.
    int GetConfigInfo(const char* url, const char* auth, std::span<char> out);
    int SetConfigInfo(const char* url, const char* auth, const std::string& body);

    // Only a PUT sends the body, and only a GET fills the output.
    int DevRemoteRequest(HttpMethod method, const char* url, const char* auth, const std::string& body = {},
                         std::span<char> out = {});

    // Posts a command to the device that a Kestra URL names. 0 when the reply's status is 200, else -1.
    int KestraConfig(const char* url, const std::string& command, std::span<char> out,
                     KestraPasswordCheck check);

private:
    int OpenAndSendHttp(HttpMethod method, const char* url, const char* auth, const std::string& body);
    int RecvAndCloseHttp(size_t room, size_t lengthIfUnannounced);
    int RecvHead();
    int RecvBody(size_t length);

    CHttpclient m_client;
    std::string m_body;
    const std::chrono::milliseconds m_timeout;
};
