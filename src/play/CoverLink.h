#pragma once

#include "params/LocalRecordDevInfo.h"
#include "play/CoverAssembler.h"
#include "play/HostCallbacks.h"

#include <memory>

// An open data link over which a device is asked for the covers of its recordings. The answers reach the
// host on the cloud access client's thread.
class CCoverLink
{
public:
    // Null, with the last error set, when the link cannot be built.
    static std::unique_ptr<CCoverLink> Open(const LocalRecordDevInfo& device, int playId,
                                            CHostCallbacks& host);
    // Waits for a delivery under way, so the caller holds no lock that the host might take.
    ~CCoverLink();

    CCoverLink(const CCoverLink&) = delete;
    CCoverLink& operator=(const CCoverLink&) = delete;

    int Handle() const { return m_iRecordCoverLink; }
    // The bytes written, or -1 with the last error set.
    int Request(const LocalRecordDevInfo& request) const;

private:
    static constexpr int kNoLink = -1;

    CCoverLink(int playId, CHostCallbacks& host) : m_iPlayID(playId), m_host(host) {}

    static int link_cbf_RecordCover(int link, uint32_t status, void* user);
    static int data_cbf_RecordCover(int link, void* user, uint32_t dataType, const uint8_t* data,
                                    uint32_t length);
    int OnChunk(uint32_t dataType, std::span<const uint8_t> chunk);
    int OnRelayLost();

    const int m_iPlayID;
    CHostCallbacks& m_host;
    int m_iRecordCoverLink = kNoLink;
    CCoverAssembler m_answer; // the client's thread's
};
