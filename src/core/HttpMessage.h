#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class HttpMethod
{
    Invalid = -1,
    Unknown,
    Get,
    Post,
    Head,
    Options,
    Put,
    Delete,
    Trace,
    Connect
};

struct HttpHeaderEntry
{
    std::string name;
    std::string value;
};

struct HttpStatus
{
    int code = 0; // stays 0 when the status line does not parse
    std::string version;
    std::string reason;
};

// The request that is being built and the head of its response. Header names ignore case.
class CHttpMessage
{
public:
    static constexpr size_t kMaxHeadSize = 16384;

    void SetRequest(HttpMethod method, std::string host, std::string target);

    // Replaces a request header in its place, or appends it. -1 for a null text, or one holding CR or LF.
    int SetHeader(const char* name, const char* value);

    // The head followed by the body; none when the head is longer than kMaxHeadSize.
    std::optional<std::string> BuildRequest(std::string_view body) const;

    // Leaves the status and the headers empty when the status line does not parse.
    void ParseResponseHead(std::string_view head);

    const HttpStatus& GetStatus() const { return m_status; }
    // The value of the first response header of that name, or null.
    const char* GetHeader(const char* name) const;
    // What the response announces; none when that is missing, negative or no number.
    std::optional<uint64_t> GetContentLength() const;

private:
    bool ParseStatusLine(std::string_view line);
    void ParseHeaderLines(std::string_view lines);

    HttpMethod m_method = HttpMethod::Invalid;
    std::string m_host;
    std::string m_target;
    std::vector<HttpHeaderEntry> m_requestHeaders;

    HttpStatus m_status;
    std::vector<HttpHeaderEntry> m_responseHeaders;
};
