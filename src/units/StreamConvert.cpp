#include "units/StreamConvert.h"

#include "units/LibPaths.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kStreamHeaderLength = 40;

constexpr UnitDescription kDescription = {
    .loaderName = "CStreamConvert::LoadConvertLib",
    .unloaderName = "CStreamConvert::UnloadConvertLib",
    .alreadyLoaded = {"CStreamConvert::LoadConvertLib Lib Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load Muxora failed[syserr: %d]", LogLevel::Error},
    .loaded = {"CStreamConvert::LoadConvertLib Load Succ, m_iInitCount = %d"},
    .notLoaded = {"CStreamConvert::UnloadConvertLib, Lib Not Load", LogLevel::Error},
    .released = {"CStreamConvert::UnloadConvertLib, m_iInitCount = %d", LogLevel::Error},
    .unloaded = {"CStreamConvert::UnloadConvertLib, m_iInitCount = %d"},
};

struct MuxoraUnit : CUnit
{
    MuxoraUnit() : CUnit(kDescription, api) {}
    using CUnit::Load;
    using CUnit::Unload;

    MuxoraApi api;
};

// The library's callbacks carry a small number; this leads from it back to the object. Null is a free entry.
struct Registry
{
    WPX_Mutex lock;
    std::vector<CStreamConvert*> objects GUARDED_BY(lock);
};

// The log texts show a handle as a 32-bit number.
int Logged(const void* handle)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

} // namespace

#define FAILED(...) (LOG_ERROR(__VA_ARGS__), -1)

bool CStreamConvert::LoadConvertLib()
{
    return WPX_Immortal<MuxoraUnit>().Load(GetMuxoraLibPath().c_str());
}

bool CStreamConvert::UnloadConvertLib()
{
    return WPX_Immortal<MuxoraUnit>().Unload();
}

MuxoraApi& CStreamConvert::GetMuxoraAPI()
{
    return WPX_Immortal<MuxoraUnit>().api;
}

CStreamConvert::~CStreamConvert()
{
    // A stop that fails keeps the registration and the handle, and neither may outlive the object.
    if (Stop() != 0 && m_hTranHandle)
        Release();
    UnregisterInstance();
}

int CStreamConvert::SetDataCallBack(DataCallBack callback, void* user)
{
    WPX_Guard guard(&WPX_Immortal<Registry>().lock);
    m_fDataCallBack = callback;
    m_pUserData = user;
    return 0;
}

int CStreamConvert::CreateHead(const uint8_t* header, uint32_t targetType)
{
    if (m_hTranHandle && Stop() != 0)
        Release();

    const auto& create = GetMuxoraAPI().MUXORA_Create;
    if (!create)
        return FAILED("CStreamConvert::GreateHead GetAddress MUXORA_Create fail");

    const MUXORA_CreateParam param{header, kStreamHeaderLength, targetType, {}};
    if (const int result = create(&m_hTranHandle, &param))
        return FAILED("CStreamConvert::GreateHead MUXORA_Create fail[%#x]", result);
    return 0;
}

int CStreamConvert::SetSecretKey(const char* key)
{
    const auto& setKey = GetMuxoraAPI().MUXORA_SetEncryptKey;
    if (!setKey || !m_hTranHandle)
        return FAILED("SetSecretKey interface is NULL or hTranHandle is NULL");
    if (const int result = setKey(m_hTranHandle, MUXORA_KEY_AES, key, MUXORA_KEY_BITS))
        return FAILED("CStreamConvert::Convert SetSecretKey fail %d [%#x]", Logged(m_hTranHandle), result);
    return 0;
}

int CStreamConvert::StartConvert(const char* fileName, bool writeFile)
{
    const MuxoraApi& api = GetMuxoraAPI();
    if (!api.MUXORA_Start)
    {
        LOG_ERROR("CStreamConvert::GreateHead GetAddress MUXORA_Start fail\n");
    }
    else if (const int result = api.MUXORA_Start(m_hTranHandle, nullptr, writeFile ? fileName : nullptr))
    {
        LOG_ERROR("CStreamConvert::GreateHead MUXORA_Start fail[%#x]\n", result);
    }
    else
    {
        RegisterInstance();
        if (ConnectOutput())
            return 0;
        if (api.MUXORA_Stop)
            api.MUXORA_Stop(m_hTranHandle);
    }

    UnregisterInstance();
    if (m_hTranHandle)
        Release();
    return -1;
}

bool CStreamConvert::ConnectOutput()
{
    const auto& connect = GetMuxoraAPI().MUXORA_RegisterOutputDataCallBack;
    if (!connect)
    {
        LOG_ERROR("CStreamConvert::Convert GetAddress MUXORA_RegisterOutputDataCallBack fail");
        return false;
    }
    const int result = connect(m_hTranHandle, &OutputDataCallBack, static_cast<uint32_t>(m_registryId));
    if (result != MUXORA_OK)
        LOG_ERROR("CStreamConvert::Convert MUXORA_RegisterOutputDataCallBack fail[%#x]", result);
    return result == MUXORA_OK;
}

int CStreamConvert::InputData(const uint8_t* data, uint32_t length)
{
    const auto& input = GetMuxoraAPI().MUXORA_InputData;
    if (!input || !m_hTranHandle)
    {
        LOG_ERROR("CStreamConvert::Convert GetAddress StreamConvert_InputData fail");
        return kNoConversion;
    }
    const int result = input(m_hTranHandle, MUXORA_DATA_STREAM, data, length);
    if (result != MUXORA_OK)
        LOG_ERROR("CStreamConvert::Convert MUXORA_InputData fail %d [%#x]", Logged(m_hTranHandle), result);
    return result;
}

int CStreamConvert::ManualSwitch(const char* fileName)
{
    const auto& manualSwitch = GetMuxoraAPI().MUXORA_ManualSwitch;
    if (!manualSwitch || !m_hTranHandle)
        return FAILED("ManualSwitch interface is NULL or hTranHandle is NULL");
    if (const int result = manualSwitch(m_hTranHandle, fileName))
        return FAILED("CStreamConvert::Convert ManualSwitch fail %d [%#x]", Logged(m_hTranHandle), result);
    return 0;
}

int CStreamConvert::Stop()
{
    const auto& stop = GetMuxoraAPI().MUXORA_Stop;
    if (!stop)
        return FAILED("CStreamConvert::GreateHead GetAddress MUXORA_Stop fail");
    if (m_hTranHandle)
    {
        if (const int result = stop(m_hTranHandle))
            return FAILED("CStreamConvert::MUXORA_Stop fail[%#x]", result);
        UnregisterInstance();
    }
    Release();
    return 0;
}

int CStreamConvert::Release()
{
    const auto& release = GetMuxoraAPI().MUXORA_Release;
    if (!release)
        return FAILED("CStreamConvert::GreateHead GetAddress MUXORA_Release fail");
    if (!m_hTranHandle)
        return 0;
    if (const int result = release(m_hTranHandle))
        return FAILED("CStreamConvert::MUXORA_Release fail[%#x]", result);
    m_hTranHandle = nullptr;
    return 0;
}

void CStreamConvert::OutputDataCallBack(const MUXORA_OutputData* output, uint32_t registryId)
{
    auto& registry = WPX_Immortal<Registry>();
    WPX_Guard guard(&registry.lock);
    const CStreamConvert* object =
        registryId < registry.objects.size() ? registry.objects[registryId] : nullptr;
    if (!object || !object->m_fDataCallBack)
        return;
    const DataCallBack callback = object->m_fDataCallBack;
    void* const user = object->m_pUserData;
    guard.Release();

    callback(output, user);
}

void CStreamConvert::RegisterInstance()
{
    UnregisterInstance();
    auto& registry = WPX_Immortal<Registry>();
    WPX_Guard guard(&registry.lock);
    auto entry = std::find(registry.objects.begin(), registry.objects.end(), nullptr);
    if (entry == registry.objects.end())
        entry = registry.objects.emplace(entry);
    *entry = this;
    m_registryId = static_cast<int>(entry - registry.objects.begin());
}

void CStreamConvert::UnregisterInstance()
{
    auto& registry = WPX_Immortal<Registry>();
    WPX_Guard guard(&registry.lock);
    if (m_registryId != kNotRegistered)
        registry.objects[m_registryId] = nullptr;
    m_registryId = kNotRegistered;
}
