#pragma once

#include "talk/VoiceTalkTaskParam.h"

#include <vocra.h>

#include <span>
#include <string>

// The link of a talk to the talk server. One thread at a time opens and closes it; between the two, another
// may feed it.
class CVoiceTrans
{
public:
    static constexpr size_t kLongestFrame = 3200;

    // They run on the talk client's threads, until Close_V17 has returned.
    struct Callbacks
    {
        VocraMsgCallback onMessage;
        VocraDataCallback onData;
        void* user;
    };

    void SetTraceId(std::string traceId) { m_strTraceId = std::move(traceId); }

    // 0, or -1 with the last error set. The talk client may change the audio type to the one the device
    // speaks.
    int Open_V17(const std::string& url, const Callbacks& callbacks, int& audioType, int64_t timestamp,
                 const VoiceTalkTaskParam& request);
    // Takes half a second when a talk is open.
    void Close_V17();

    int InputDataToServer(std::span<const uint8_t> frame) const;

private:
    void Encrypt(VocraTalk* talk, const VoiceTalkTaskParam& request) const;

    VocraTalk* m_hTalk = nullptr;
    std::string m_strTraceId;
};
