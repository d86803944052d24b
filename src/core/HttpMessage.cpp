#include "core/HttpMessage.h"

#include "core/Text.h"

#include <wpx.h>

#include <algorithm>

namespace {
constexpr const char* kMethodNames[] = {"INVALID", "UNKNOWN", "GET",    "POST",  "HEAD",
                                        "OPTIONS", "PUT",     "DELETE", "TRACE", "CONNECT"};
constexpr std::string_view kFixedHeaders =
    "User-Agent: QORVANE-HTTP/1.0\r\n"
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*.*;q=0.8\r\n"
    "Accept-Language: ZH-cn;zh;q=0.5\r\n"
    "Accept-Charset: gb2312,utf8;q=0.7,*;q=0.7\r\n";
constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kLongestVersion = 31;
constexpr size_t kLongestReason = 255;
constexpr size_t kStatusDigits = 3;

const char* MethodName(HttpMethod method)
{
    return kMethodNames[static_cast<int>(method) - static_cast<int>(HttpMethod::Invalid)];
}

std::string_view SkipLeading(std::string_view text, const char* characters)
{
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

// Takes the next line off the text; none when no complete line is left.
std::optional<std::string_view> TakeLine(std::string_view& text)
{
    const size_t end = text.find(kLineEnd);
    if (end == text.npos)
        return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + kLineEnd.size());
    return line;
}

template <class Headers>
auto* FindHeader(Headers& headers, const char* name)
{
    const auto found = std::find_if(headers.begin(), headers.end(), [&](const HttpHeaderEntry& entry) {
        return WPX_Strcasecmp(entry.name.c_str(), name) == 0;
    });
    return found == headers.end() ? nullptr : &*found;
}
} // namespace

void CHttpMessage::SetRequest(HttpMethod method, std::string host, std::string target)
{
    m_method = method;
    m_host = std::move(host);
    m_target = std::move(target);
}

int CHttpMessage::SetHeader(const char* name, const char* value)
{
    // A line break would let the text add headers, or a whole request, of its own.
    if (!name || !value || HasLineBreak(name) || HasLineBreak(value))
        return -1;
    if (HttpHeaderEntry* entry = FindHeader(m_requestHeaders, name))
        entry->value = value;
    else
        m_requestHeaders.push_back({name, value});
    return 0;
}

std::optional<std::string> CHttpMessage::BuildRequest(std::string_view body) const
{
    std::string request = FormatText("%s %s %s\r\n", MethodName(m_method), m_target.c_str(), "HTTP/1.0");
    request += FormatText("%s: %s\r\n", "HOST", m_host.c_str());
    request += kFixedHeaders;
    for (const HttpHeaderEntry& header : m_requestHeaders)
        request += FormatText("%s: %s\r\n", header.name.c_str(), header.value.c_str());
    request += kLineEnd;
    if (request.size() > kMaxHeadSize)
        return std::nullopt;
    request += body;
    return request;
}

void CHttpMessage::ParseResponseHead(std::string_view head)
{
    m_status = {};
    m_responseHeaders.clear();
    head = SkipLeading(head, " \t\r\n");
    if (const auto statusLine = TakeLine(head); statusLine && ParseStatusLine(*statusLine))
        ParseHeaderLines(SkipLeading(head, " \t\r\n"));
}

const char* CHttpMessage::GetHeader(const char* name) const
{
    const HttpHeaderEntry* entry = FindHeader(m_responseHeaders, name);
    return entry ? entry->value.c_str() : nullptr;
}

bool CHttpMessage::ParseStatusLine(std::string_view line)
{
    const size_t beforeCode = line.find(' ');
    if (beforeCode == line.npos)
        return false;
    m_status.version = line.substr(0, std::min(beforeCode, kLongestVersion));
    m_status.code = LeadingInteger(line.substr(beforeCode + 1, kStatusDigits));
    if (const size_t beforeReason = line.find(' ', beforeCode + 1); beforeReason != line.npos)
        m_status.reason = line.substr(beforeReason + 1, kLongestReason);
    return true;
}

void CHttpMessage::ParseHeaderLines(std::string_view lines)
{
    for (auto line = TakeLine(lines); line && !line->empty(); line = TakeLine(lines))
    {
        if (const size_t colon = line->find(':'); colon != line->npos)
        {
            m_responseHeaders.push_back({std::string(line->substr(0, colon)),
                                         std::string(SkipLeading(line->substr(colon + 1), " "))});
        }
    }
}

std::optional<uint64_t> CHttpMessage::GetContentLength() const
{
    const std::string_view text = TextOrEmpty(GetHeader("Content-Length"));
    return ParseInteger(text.substr(0, text.find_first_not_of("0123456789")));
}
