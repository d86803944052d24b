// The URLs of the older devices: the one that the host plays, and the stream URL of each route.
#pragma once

#include "params/PlayKinds.h"
#include "params/UrlPlayTask.h"
#include "params/XmlServerInfo.h"
#include "record/SearchFileTable.h"

#include <string>
#include <string_view>

// Fills the record's fields beside its server lists, and resolves the TRV server's name. 0, or -1 with
// QV_ERROR_BAD_URL for an unknown scheme and for a field that is missing or too long.
int ParseURLString(std::string_view url, XmlServerInfo& server, BusinessType& type);

// The form in which a stream URL is recognised, whatever its letter case.
std::string LowerCasedUrl(std::string_view url);

// The device's number for the live stream of the record's channel and stream type.
int64_t PsiaStreamNumber(const XmlServerInfo& server);

// What a playback asks for: the device itself takes the times, the servers take the file.
struct PlaybackTarget
{
    std::string startTime;
    std::string stopTime;
    RecordFilePosition file;
};

// Empty for a kind or a type that has none, and for the relay when the record lists no relay server. A P2P
// URL holds the factory password.
std::string BuildStreamUrl(const XmlServerInfo& server, UrlStreamKind kind, BusinessType type,
                           const PlaybackTarget& target);
