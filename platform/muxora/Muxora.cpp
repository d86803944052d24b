#include "muxora/Conversion.h"
#include "streamformat/Barrier.h"

namespace {

using muxora::Conversion;
using namespace streamformat;

template <class Operation>
int With(void* handle, bool argumentsAreValid, Operation operation)
{
    if (!handle || !argumentsAreValid)
        return MUXORA_ERROR_ARGUMENT;
    auto& conversion = *static_cast<Conversion*>(handle);
    WPX_Guard guard(&conversion.lock);
    return Barrier(MUXORA_ERROR_RESOURCE, [&] { return operation(conversion); });
}

} // namespace

int MUXORA_Create(void** handle, const MUXORA_CreateParam* param)
{
    if (!handle || !param || !param->pHeader)
        return MUXORA_ERROR_ARGUMENT;
    *handle = nullptr;
    const auto header = Header::Parse({param->pHeader, param->dwHeaderLen});
    if (!header)
        return MUXORA_ERROR_HEADER;
    if (param->dwTargetType != MUXORA_TARGET_MP4 && param->dwTargetType != MUXORA_TARGET_PS)
        return MUXORA_ERROR_TARGET_TYPE;

    *handle = new (std::nothrow) Conversion(*header, static_cast<MUXORA_TargetType>(param->dwTargetType));
    return *handle ? MUXORA_OK : MUXORA_ERROR_RESOURCE;
}

int MUXORA_Release(void* handle)
{
    if (!handle)
        return MUXORA_ERROR_ARGUMENT;
    MUXORA_Stop(handle);
    delete static_cast<Conversion*>(handle);
    return MUXORA_OK;
}

int MUXORA_SetEncryptKey(void* handle, uint32_t keyType, const char* key, uint32_t keyBits)
{
    return With(handle, key && keyType == MUXORA_KEY_AES && keyBits == MUXORA_KEY_BITS,
                [&](Conversion& conversion) { return conversion.SetKey(Cipher::KeyAt(key)); });
}

int MUXORA_Start(void* handle, const char* sourcePath, const char* targetPath)
{
    return With(handle, !sourcePath, [&](Conversion& conversion) { return conversion.Start(targetPath); });
}

int MUXORA_RegisterOutputDataCallBack(void* handle, MUXORA_OutputCallBack callback, uint32_t user)
{
    return With(handle, true, [&](Conversion& conversion) { return conversion.SetCallBack(callback, user); });
}

int MUXORA_InputData(void* handle, uint32_t dataType, const uint8_t* data, uint32_t length)
{
    return With(handle, dataType == MUXORA_DATA_STREAM && (data || length == 0), [&](Conversion& conversion) {
        return conversion.Input({data, length});
    });
}

int MUXORA_ManualSwitch(void* handle, const char* targetPath)
{
    return With(handle, targetPath, [&](Conversion& conversion) { return conversion.Switch(targetPath); });
}

int MUXORA_Stop(void* handle)
{
    return With(handle, true, [](Conversion& conversion) { return conversion.Stop(); });
}
