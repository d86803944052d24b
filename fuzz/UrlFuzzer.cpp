// Gives the input to every reader of a URL or a time text.
#include "core/Httpclient.h"
#include "core/MaskedUrl.h"
#include "core/Text.h"
#include "core/TimeText.h"
#include "devconfig/DevRemoteCfg.h"
#include "devconfig/KestraUrl.h"
#include "play/PlayUrl.h"
#include "play/PsiaDevice.h"
#include "record/SearchUrl.h"
#include "support/Target.h"
#include "support/Wire.h"

namespace {
void ReadPlayUrl(const std::string& url)
{
    XmlServerInfo server{.servers = {.relay = {{"192.0.2.2", 1}}}};
    BusinessType type{};
    // Only what the parser accepts goes on to the device checks and the URL builders.
    if (ParseURLString(url, server, type) != 0)
        return;
    CheckDevInLan(server, "");
    GetPsiaRtspPort(server, "");
    for (const UrlStreamKind kind : {UrlStreamKind::Direct, UrlStreamKind::Relay, UrlStreamKind::P2P})
        MaskedUrl(BuildStreamUrl(server, kind, type, {}));
}
} // namespace

void SetUp()
{
    // One answer serves every input, since each connection receives it from the start. It is a
    // literal, so the views into it stay valid.
    SetPeerAnswer(
        {"HTTP/1.0 200 OK\r\n\r\n<portsStatus><portStatusList><portStatus><internalPort>rtsp"
         "</internalPort><externalPort>1</externalPort></portStatus></portStatusList></portsStatus>"});
}

void Fuzz(const std::string& input)
{
    // Host and target are checked together, and only for a URL that the parser took; a line break
    // in either ends the process.
    if (const std::optional<HttpUrl> url = CHttpclient::ParseUrl(input))
        Require(!HasLineBreak(url->host + url->target), "a URL adds no line to a request");
    MaskedUrl(input);
    DeviceIndexCode(input);
    ParseSearchUrl(input);
    // The answer buffer is empty here, so the call has no room for even one byte.
    CDevRemoteCfg().GetConfigInfo(input.c_str(), nullptr, {});

    ReadPlayUrl(input);
    for (const BusinessType type : {BusinessType::Preview, BusinessType::Playback})
        MappedPsiaUrl(input, type, "");

    ParseTimeText(input.c_str());
    // The reverse conversion gets what the forward one made of the input, not the input itself.
    ConvertTimeFormatReverse(ConvertTimeFormat(input.c_str()));
}
