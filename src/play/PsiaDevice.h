// Where an older device takes a stream request. Each function asks it over HTTP and waits for the answer. A
// failure is -1, or QV_LAN_CREDENTIALS_REFUSED.
#pragma once

#include "params/PlayKinds.h"
#include "params/XmlServerInfo.h"

#include <optional>
#include <string>

// 0 when the device at the record's LAN address is the wanted one: its serial number ends in the record's
// serial.
int CheckDevInLan(const XmlServerInfo& server, const std::string& auth);

// The RTSP port of the record's stream, as the device tells it at its public address.
int GetPsiaRtspPort(const XmlServerInfo& server, const std::string& auth);

// A device's own stream URL, moved to the port that UPnP has mapped for RTSP. The URL's query names the HTTP
// port. None when it does not, or when there is no such port.
std::optional<std::string> MappedPsiaUrl(const std::string& url, BusinessType type, const std::string& auth);
