#include "play/PsiaDevice.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MaskedUrl.h"
#include "core/Text.h"
#include "core/TextScanner.h"
#include "devconfig/PsiaQuery.h"
#include "play/PlayUrl.h"

#include <wpx.h>

#include <cinttypes>

namespace {
constexpr auto kQueryTimeout = 1s;
constexpr auto kUpnpQueryTimeout = 2s;
constexpr size_t kLongestItem = 127;

struct PsiaStreamUrl
{
    std::string address;
    int32_t channel = 0;
    std::string startItem; // these two of a playback only
    std::string endItem;
    int32_t httpPort = 0;
};

// The last run of digits, or the whole text when it has none.
std::string_view GetSerialDigits(std::string_view serial)
{
    constexpr std::string_view kDigits = "0123456789";
    const size_t last = serial.find_last_of(kDigits);
    if (last == serial.npos)
        return serial;
    const std::string_view head = serial.substr(0, last + 1);
    return head.substr(head.find_last_not_of(kDigits) + 1);
}

// Live:     rtsp://address:port/psia/streaming/channels/channel?httpPort&rest
// Playback: rtsp://address:port/psia/streaming/tracks/track?start&end&httpPort&rest
std::optional<PsiaStreamUrl> ParsePisaUrl(const std::string& url, bool live)
{
    const std::string lower = LowerCasedUrl(url);
    PsiaStreamUrl fields;
    int32_t rtspPort = 0;
    std::string rest;
    CTextScanner scanner(lower);
    scanner.Literal("rtsp://")
        .Text(fields.address, kLongestItem, ':')
        .Number(rtspPort, live ? "/psia/streaming/channels/" : "/psia/streaming/tracks/")
        .Number(fields.channel, "?");
    if (!live)
        scanner.Text(fields.startItem, kLongestItem, '&').Text(fields.endItem, kLongestItem, '&');
    if (scanner.Number(fields.httpPort, "&").Word(rest, lower.size()).Matched())
        return fields;

    LOG_ERROR("Parse URL failed. URL:%s", MaskedUrl(url).c_str());
    SetSDKLastError(QV_ERROR_BAD_URL);
    return std::nullopt;
}

int GetPsiaUpnpRtspPort(const std::string& url, const std::string& auth)
{
    pugi::xml_document document;
    pugi::xml_node list;
    if (const int result =
            QueryPsiaElement(url, auth, kUpnpQueryTimeout, "portsStatus/portStatusList", document, list))
        return result;

    int port = -1;
    for (const pugi::xml_node entry : list.children("portStatus"))
    {
        const pugi::xml_node internal = entry.child("internalPort");
        const pugi::xml_node external = entry.child("externalPort");
        const bool rtsp = std::string_view(internal.child_value()) == "rtsp";
        if (!internal || (rtsp && !external))
            return Fail(QV_ERROR_XML_CONTENT);
        if (rtsp)
            port = LeadingInteger(external.child_value());
    }
    return port;
}
} // namespace

int CheckDevInLan(const XmlServerInfo& server, const std::string& auth)
{
    if (server.lanAddress.empty())
        return -1;
    LOG_INFO("LAN address:%s, %s, port:%d", server.lanAddress.c_str(), server.lanText.c_str(),
             server.lanHttpPort);

    const std::string url = DeviceInfoUrl(server.lanAddress, server.lanHttpPort);
    std::string serialNumber;
    if (const int result = GetDevInfo(url, auth, kQueryTimeout, serialNumber))
    {
        LOG_ERROR("GetDevInfo failed. iRet:%d, url:%s", result, MaskedUrl(url).c_str());
        return result;
    }
    if (GetSerialDigits(serialNumber) == server.serial)
        return 0;
    LOG_INFO("The serial numbers differ. device:%s, wanted:%s", serialNumber.c_str(), server.serial.c_str());
    return -1;
}

int GetPsiaRtspPort(const XmlServerInfo& server, const std::string& auth)
{
    const std::string url =
        FormatText("http://%s:%d/PSIA/Streaming/channels/%" PRId64, server.publicAddress.c_str(),
                   server.publicHttpPort, PsiaStreamNumber(server));
    pugi::xml_document document;
    pugi::xml_node port;
    const int result =
        QueryPsiaElement(url, auth, kQueryTimeout, "StreamingChannel/Transport/rtspPortNo", document, port);
    return result != 0 ? result : LeadingInteger(port.child_value());
}

std::optional<std::string> MappedPsiaUrl(const std::string& url, BusinessType type, const std::string& auth)
{
    const bool live = type == BusinessType::Preview;
    const std::optional<PsiaStreamUrl> fields = ParsePisaUrl(url, live);
    if (!fields)
        return std::nullopt;

    const char* address = fields->address.c_str();
    const int port = GetPsiaUpnpRtspPort(
        FormatText("http://%s:%d/PSIA/Custom/SelfExt/UPnP/ports/status", address, fields->httpPort), auth);
    if (port < 1)
        return std::nullopt;
    if (live)
        return FormatText("rtsp://%s:%d/PSIA/Streaming/channels/%d", address, port, fields->channel);
    return FormatText("rtsp://%s:%d/PSIA/Streaming/tracks/%d?%s&%s", address, port, fields->channel,
                      fields->startItem.c_str(), fields->endItem.c_str());
}
