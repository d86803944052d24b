#include "units/ParsivoUnit.h"

#include "units/LibPaths.h"

namespace {

constexpr uint32_t kBufferSize = 0x100000;
constexpr int kInputTries = 1000;
constexpr auto kInputPause = 5ms;

constexpr UnitDescription kDescription = {
    .loaderName = "ParsivoUnit::LoadAnalyzeLib",
    .unloaderName = "ParsivoUnit::UnloadAnalyzeLib",
    .alreadyLoaded = {"Parsivo.dll Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load Parsivo failed[syserr: %d]", LogLevel::Error},
    .loaded = {"Parsivo.dll  Load Succ, m_iInitCount = %d"},
    .notLoaded = {"Parsivo.dll Not Load, m_iInitCount = %d"},
    .released = {"Parsivo.dll Unload succ, m_iInitCount = %d"},
    .unloaded = {"Parsivo.dll Unload succ, m_iInitCount = %d"},
};

} // namespace

ParsivoUnit::ParsivoUnit() : CUnit(kDescription, m_api) {}

bool ParsivoUnit::LoadAnalyzeLib()
{
    return Load(GetAnalyzeClientLibPath().c_str());
}

ParsivoUnit::Handle ParsivoUnit::CreateStream(const uint8_t* header)
{
    return Handle(m_api.QORANA_CreateStreamEx ? m_api.QORANA_CreateStreamEx(kBufferSize, header) : nullptr);
}

bool ParsivoUnit::InputData(void* handle, const uint8_t* data, uint32_t length)
{
    for (int tries = 0; tries < kInputTries && m_api.QORANA_InputData; ++tries)
    {
        if (m_api.QORANA_InputData(handle, data, length))
            return true;
        WPX_Sleep(kInputPause);
    }
    return false;
}

bool ParsivoUnit::GetOnePacket(void* handle, QORANA_PacketInfo& packet)
{
    packet = {};
    return m_api.QORANA_GetOnePacketEx && m_api.QORANA_GetOnePacketEx(handle, &packet) == QORANA_OK;
}

void ParsivoUnit::Destroy(void* handle)
{
    if (handle && m_api.QORANA_Destroy)
        m_api.QORANA_Destroy(handle);
}
