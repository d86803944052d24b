#pragma once

#include "units/Unit.h"

#include <Parsivo.h>

#include <cstdint>
#include <memory>

struct ParsivoApi : CFunctionTable
{
    UNIT_FUNCTION(QORANA_ClearBuffer);
    UNIT_FUNCTION(QORANA_CreateStreamEx);
    UNIT_FUNCTION(QORANA_Destroy);
    UNIT_FUNCTION(QORANA_GetLastErrorH);
    UNIT_FUNCTION(QORANA_GetOnePacketEx);
    UNIT_FUNCTION(QORANA_GetRemainData);
    UNIT_FUNCTION(QORANA_GetVersion);
    UNIT_FUNCTION(QORANA_InputData);
};

// The adapter of the stream analyser (<Parsivo.h>). A handle is for one thread at a time. Nothing here sets
// an error code.
class ParsivoUnit : public CUnit
{
public:
    struct Destroyer
    {
        void operator()(void* handle) const { GetInstance().Destroy(handle); }
    };
    using Handle = std::unique_ptr<void, Destroyer>;

    ParsivoUnit();
    static ParsivoUnit& GetInstance() { return WPX_Immortal<ParsivoUnit>(); }

    bool LoadAnalyzeLib();
    bool UnloadAnalyzeLib() { return Unload(); }
    ParsivoApi& GetParsivoAPI() { return m_api; }

    // An analyser for the stream with this 40-byte header; null on failure.
    Handle CreateStream(const uint8_t* header);

    // Tries for about five seconds while the analyser refuses the data. True once it has taken it.
    bool InputData(void* handle, const uint8_t* data, uint32_t length);

    // True with the next whole packet, whose data is valid until the next call on the handle.
    bool GetOnePacket(void* handle, QORANA_PacketInfo& packet);

    void Destroy(void* handle);

private:
    ParsivoApi m_api;
};
