#pragma once

#include "units/Unit.h"

#include <Muxora.h>

#include <cstdint>

struct MuxoraApi : CFunctionTable
{
    UNIT_FUNCTION(MUXORA_Create);
    UNIT_FUNCTION(MUXORA_Start);
    UNIT_FUNCTION(MUXORA_RegisterOutputDataCallBack);
    UNIT_FUNCTION(MUXORA_InputData);
    UNIT_FUNCTION(MUXORA_Stop);
    UNIT_FUNCTION(MUXORA_Release);
    UNIT_FUNCTION(MUXORA_AutoSwitch);
    UNIT_FUNCTION(MUXORA_ManualSwitch);
    UNIT_FUNCTION(MUXORA_SetEncryptKey);
};

// One conversion by the re-packager (<Muxora.h>); the static members are that library's unit. The owner
// serialises its calls. Each returns 0, or -1 with a log line and no error code, unless it says otherwise.
class CStreamConvert
{
public:
    using DataCallBack = void (*)(const MUXORA_OutputData* output, void* user);
    static constexpr int kNotRegistered = -1;
    static constexpr int kNoConversion = -1;

    static bool LoadConvertLib();
    static bool UnloadConvertLib();
    static MuxoraApi& GetMuxoraAPI();

    CStreamConvert() = default;
    ~CStreamConvert();
    CStreamConvert(const CStreamConvert&) = delete;
    CStreamConvert& operator=(const CStreamConvert&) = delete;

    // The callback gets every block of output, also when a file is written. Any thread may set it.
    int SetDataCallBack(DataCallBack callback, void* user);

    // `header` is the stream's 40 bytes. A conversion that exists is stopped first.
    int CreateHead(const uint8_t* header, uint32_t targetType);
    int SetSecretKey(const char* key);
    // Without `writeFile` the output goes to the callback alone. A failure releases the conversion.
    int StartConvert(const char* fileName, bool writeFile);
    // 0; or, with a log line, the re-packager's own refusal (a MUXORA_Result, which tells a failed write from
    // a frame that it could not use), or kNoConversion when there is nothing to take the data.
    int InputData(const uint8_t* data, uint32_t length);
    int ManualSwitch(const char* fileName);
    // -1 also when the file could not be completed; the destructor then releases the conversion.
    int Stop();
    int Release();

    int RegistryId() const { return m_registryId; }

private:
    static void OutputDataCallBack(const MUXORA_OutputData* output, uint32_t registryId);

    bool ConnectOutput();
    void RegisterInstance();
    void UnregisterInstance();

    void* m_hTranHandle = nullptr;
    DataCallBack m_fDataCallBack = nullptr; // this and the user data are under the registry's lock
    void* m_pUserData = nullptr;
    int m_registryId = kNotRegistered;
};
