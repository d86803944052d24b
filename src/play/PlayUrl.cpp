#include "play/PlayUrl.h"

#include "core/Address.h"
#include "core/LastError.h"
#include "core/Text.h"
#include "core/TextScanner.h"
#include "services/Settings.h"

#include <cinttypes>

namespace {
constexpr size_t kLongestField = 31;
constexpr size_t kLongestSerial = 127;
constexpr size_t kLongestDomain = 127;
constexpr size_t kRecognisedLength = 1023;
constexpr int kDefaultRtspPort = 554;
constexpr int64_t kStreamsPerChannel = 100;

std::optional<BusinessType> BusinessOfScheme(std::string_view scheme)
{
    if (scheme == "Kestra")
        return BusinessType::Preview;
    if (scheme == "Efile")
        return BusinessType::Playback;
    return scheme == "Eaudio" ? std::optional(BusinessType::Audio) : std::nullopt;
}

int RtspPortOf(std::string_view url)
{
    const size_t query = url.find('?');
    const int port = query == url.npos ? 0 : LeadingInteger(url.substr(query + 1));
    return port < 1 ? kDefaultRtspPort : port;
}

std::string PsiaUrl(const XmlServerInfo& server, BusinessType type, const PlaybackTarget& target)
{
    const char* address = server.rtspAddress.c_str();
    switch (type)
    {
    case BusinessType::Preview:
        return FormatText("rtsp://%s:%d/PSIA/streaming/channels/%" PRId64, address, server.rtspPort,
                          PsiaStreamNumber(server));
    case BusinessType::Playback:
        return FormatText("rtsp://%s:%d/PSIA/streaming/tracks/%" PRId64 "?starttime=%s&endtime=%s", address,
                          server.rtspPort, server.channel * kStreamsPerChannel + 1, target.startTime.c_str(),
                          target.stopTime.c_str());
    case BusinessType::Audio:
        return FormatText("rtsp://%s:%d/PSIA/Custom/SelfExt/TwoWayAudio/channels/%d", address,
                          server.rtspPort, server.channel);
    default:
        return {};
    }
}

std::string RelayUrl(const XmlServerInfo& server, BusinessType type, const RecordFilePosition& file)
{
    if (server.servers.relay.empty())
        return {};
    const char* relay = server.servers.relay.front().address.c_str();
    const int relayPort = server.servers.relay.front().port;
    const char* trv = server.trvAddress.c_str();
    const char* serial = server.serial.c_str();
    switch (type)
    {
    case BusinessType::Preview:
        return FormatText("rtsp://%s:%d/Kestra://%s:%d:%d:%d:%s:%d", relay, relayPort, serial, server.channel,
                          server.streamType, server.relayNumber, trv, server.trvPort);
    case BusinessType::Playback:
        return FormatText("rtsp://%s:%d/Efile://%s:%d:%s:%d:%s:%d:%d:%" PRId64 ":%" PRId64, relay, relayPort,
                          trv, server.trvPort, serial, server.channel, file.name.c_str(), file.size,
                          file.offset, file.begin, file.end);
    case BusinessType::Audio:
        return FormatText("rtsp://%s:%d/Eaudio://%s:%d:%d:%s:%d", relay, relayPort, serial, server.channel,
                          /*streamType=*/0, trv, server.trvPort);
    default:
        return {};
    }
}

std::string P2PUrl(const XmlServerInfo& server, BusinessType type, const RecordFilePosition& file)
{
    const char* trv = server.trvAddress.c_str();
    const char* user = GetSettings().defaultDeviceUser.c_str();
    const char* password = GetSettings().factoryPassword.c_str();
    const char* serial = server.serial.c_str();
    switch (type)
    {
    case BusinessType::Preview:
        return FormatText("trvs://%s:%d:%s:%s/Kestra://%s:%d:%d", trv, server.trvPort, user, password, serial,
                          server.channel, server.streamType);
    case BusinessType::Playback:
        return FormatText("trvs://%s:%d:%s:%s/Efile://%s:%d:%d:%s:%d:%d", trv, server.trvPort, user, password,
                          serial, server.channel, server.streamType, file.name.c_str(), file.size,
                          file.offset);
    case BusinessType::Audio:
        return FormatText("trvs://%s:%d:%s:%s/Eaudio://%s:%d:%d", trv, server.trvPort, user, password, serial,
                          server.channel, server.streamType);
    default:
        return {};
    }
}
} // namespace

int ParseURLString(std::string_view url, XmlServerInfo& server, BusinessType& type)
{
    std::string scheme;
    std::string trvServer;
    CTextScanner scanner(url.substr(0, url.find('?')));
    scanner.Text(scheme, kLongestField, ':')
        .Literal("//")
        .Text(server.publicAddress, kLongestField, ':')
        .Number(server.publicHttpPort, ":")
        .Text(server.lanAddress, kLongestField, ':')
        .Text(server.lanText, kLongestField, ':')
        .Number(server.lanHttpPort, ":")
        .Number(server.deviceNatType, ":")
        .Text(server.serial, kLongestSerial, ':')
        .Number(server.channel, ":")
        .Number(server.streamType, ":")
        .Number(server.relayNumber, ":")
        .Text(trvServer, kLongestDomain, ':')
        .Number(server.trvPort);
    const std::optional<BusinessType> business = BusinessOfScheme(scheme);
    if (!scanner.Matched() || !business)
        return Fail(QV_ERROR_BAD_URL);

    type = *business;
    server.trvAddress = GetIpAddress(trvServer.c_str());
    server.rtspPort = RtspPortOf(url);
    return 0;
}

std::string LowerCasedUrl(std::string_view url)
{
    std::string lower(url.substr(0, kRecognisedLength));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

int64_t PsiaStreamNumber(const XmlServerInfo& server)
{
    return server.channel * kStreamsPerChannel + server.streamType + 1;
}

std::string BuildStreamUrl(const XmlServerInfo& server, UrlStreamKind kind, BusinessType type,
                           const PlaybackTarget& target)
{
    switch (kind)
    {
    case UrlStreamKind::Direct:
        return PsiaUrl(server, type, target);
    case UrlStreamKind::Relay:
        return RelayUrl(server, type, target.file);
    case UrlStreamKind::P2P:
        return P2PUrl(server, type, target.file);
    default:
        return {};
    }
}
