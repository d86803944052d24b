#pragma once

#include <cstdint>
#include <string>

// A request for the cover of a recording that lies on the device. A field is named as its JSON key.
struct LocalRecordDevInfo
{
    std::string Serial;
    std::string RelayIp; // resolved; keeps the host's text when that does not resolve
    std::string Ticket;
    std::string StartTime;
    std::string EndTime;
    std::string PublicKey;
    int32_t Seq = 0;
    int32_t RelayPort = 0;
    int32_t Channel = 0;
    int32_t Timeout = 10000; // milliseconds
    int32_t Reconnect = 0;
};

// 0, or -1 with QV_ERROR_JSON_PARSE.
int ParserJsonLocalRecordDeviceInfo(const char* json, LocalRecordDevInfo& request);
