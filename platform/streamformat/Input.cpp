#include "streamformat/Input.h"

#include "streamformat/Demuxer.h"

#include <filesystem>

namespace streamformat {
namespace {

// A file is only ever a file: a playlist in it cannot make us open an address.
constexpr const char* kFileOptions = "protocol_whitelist=file";
// The time-outs are ten seconds.
constexpr const char* kRtspOptions = "rtsp_flags=prefer_tcp timeout=10000000";
constexpr const char* kAddressOptions = "rw_timeout=10000000";

constexpr Millis kFirstSeekMargin{1000};

} // namespace

Input::Input() = default;
Input::~Input() = default;

bool Input::IsAddress(std::string_view location)
{
    return location.find("://") != std::string_view::npos;
}

bool Input::OpenFile(const std::string& path)
{
    // Opening a pipe or a device could block beyond the reach of an interruption.
    if (std::error_code error; !std::filesystem::is_regular_file(path, error))
    {
        m_error = error ? error.message() : "Not a file";
        return false;
    }
    m_url = "file:" + path;
    m_options = kFileOptions;
    return Open();
}

bool Input::OpenAddress(const std::string& address)
{
    m_url = address;
    m_options = address.starts_with("rtsp") ? kRtspOptions : kAddressOptions;
    return Open();
}

bool Input::Open()
{
    m_demuxer.reset();
    try
    {
        m_demuxer = std::make_unique<Demuxer>(m_url, m_options, m_interrupted);
    }
    catch (const std::exception& error)
    {
        m_error = error.what();
    }
    return m_demuxer != nullptr;
}

std::optional<Frame> Input::Read()
{
    return m_demuxer && !m_interrupted ? m_demuxer->Read() : std::nullopt;
}

AudioFormat Input::Audio() const
{
    return m_demuxer ? m_demuxer->Audio() : AudioFormat{};
}

std::optional<Stamp> Input::LastStamp() const
{
    return m_demuxer ? m_demuxer->LastStamp() : std::nullopt;
}

Millis Input::Duration() const
{
    return m_demuxer ? m_demuxer->Duration() : Millis(0);
}

bool Input::Seek(Millis position)
{
    // A container without an index lands after the key frame that we want: aim ever further before it.
    for (Millis margin{0}; m_demuxer && margin < position; margin = std::max(2 * margin, kFirstSeekMargin))
    {
        if (const auto reached = m_demuxer->SeekNear(position - margin); reached && *reached <= position)
            return true;
    }
    return Open();
}

} // namespace streamformat
