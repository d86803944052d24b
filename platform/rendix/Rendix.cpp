#include "rendix/Jpeg.h"
#include "rendix/PortTable.h"
#include "streamformat/Barrier.h"
#include "streamformat/LocalTime.h"

#include <bit>

namespace {

using namespace rendix;
using streamformat::Barrier;

constexpr int kNoPort = -1;

PortTable& Ports()
{
    return WPX_Immortal<PortTable>();
}

// Runs an operation that gives an Rndx_Error, keeps that for the port, and says whether it succeeded.
template <class Operation>
bool Report(int number, Operation operation)
{
    const Rndx_Error error = Barrier(RNDX_ERROR_RESOURCE, operation);
    if (error != RNDX_OK)
        Ports().SetLastError(number, error);
    return error == RNDX_OK;
}

template <class Operation>
bool With(int number, bool argumentsAreValid, Operation operation)
{
    return Report(number, [&] {
        const auto port = Ports().Find(number);
        if (!port)
            return RNDX_ERROR_ORDER;
        return argumentsAreValid ? operation(*port) : RNDX_ERROR_ARGUMENT;
    });
}

template <class Operation>
bool With(int number, Operation operation)
{
    return With(number, true, operation);
}

// What the query says of the port; an empty value for one that is free.
template <class Query>
auto Ask(int number, Query query)
{
    std::invoke_result_t<Query, Port&> value{};
    With(number, [&](Port& port) { return value = query(port), RNDX_OK; });
    return value;
}

Shown ShownOn(int number)
{
    return Ask(number, [](Port& port) { return port.Get(&PortState::shown); });
}

template <class Operation>
bool WithPicture(int number, bool argumentsAreValid, Operation operation)
{
    return With(number, argumentsAreValid, [&](Port& port) {
        const Picture picture = port.Get(&PortState::shown).picture;
        return picture ? operation(*picture) : RNDX_ERROR_NO_PICTURE;
    });
}

template <class Operation>
bool WithFile(int number, bool argumentsAreValid, Operation operation)
{
    return With(number, argumentsAreValid, [&](Port& port) {
        const auto file = port.Get(&PortState::file);
        return file ? operation(port, *file) : RNDX_ERROR_ORDER;
    });
}

uint32_t Pack(std::optional<Millis> time)
{
    constexpr uint32_t kYears = 64;
    if (!time)
        return RNDX_NO_TIME;
    const streamformat::LocalTime local(*time);
    const uint32_t year = local.year - Rndx_PackedTime::kFirstYear;
    if (year >= kYears)
        return RNDX_NO_TIME;
    return std::bit_cast<uint32_t>(
        Rndx_PackedTime{local.second, local.minute, local.hour, local.day, local.month, year});
}

} // namespace

int Rndx_GetPort(int* port)
{
    return Report(kNoPort, [&] { return port ? Ports().Take(*port) : RNDX_ERROR_ARGUMENT; });
}

int Rndx_FreePort(int port)
{
    return Report(port, [&] { return Ports().Free(port); });
}

int Rndx_GetLastError(int port)
{
    return Ports().LastError(port);
}

int Rndx_SetSecretKey(int port, uint32_t keyType, const char* key, uint32_t keyBits)
{
    return With(port, key && keyType == RNDX_KEY_AES && keyBits == RNDX_KEY_BITS,
                [&](Port& p) { return p.SetKey(streamformat::Cipher::KeyAt(key)); });
}

int Rndx_SetStreamOpenMode(int port, uint32_t mode)
{
    return With(port, mode == RNDX_STREAM_LIVE || mode == RNDX_STREAM_PACED,
                [&](Port& p) { return p.Set(&PortState::paced, mode == RNDX_STREAM_PACED); });
}

int Rndx_OpenStream(int port, const uint8_t* header, uint32_t headerLength, uint32_t bufferSize)
{
    return With(port, header && bufferSize > 0, [&](Port& p) {
        return p.OpenStream({header, headerLength}, bufferSize);
    });
}

int Rndx_CloseStream(int port)
{
    return With(port, [](Port& p) { return p.Close(); });
}

int Rndx_InputData(int port, const uint8_t* data, uint32_t length)
{
    return With(port, data || length == 0, [&](Port& p) { return p.Input({data, length}); });
}

int Rndx_ResetSourceBuffer(int port)
{
    return With(port, [](Port& p) { return p.ResetSourceBuffer(); });
}

uint32_t Rndx_GetSourceBufferRemain(int port)
{
    return Ask(port, [](Port& p) { return p.Buffered(&SourceBuffer::Bytes); });
}

uint32_t Rndx_GetBufferValue(int port, uint32_t bufferType)
{
    if (!With(port, bufferType == RNDX_BUFFER_PICTURES, [](Port&) { return RNDX_OK; }))
        return 0;
    return Ask(port, [](Port& p) { return p.Buffered(&SourceBuffer::Pictures); });
}

int Rndx_SetDisplayBuf(int port, uint32_t count)
{
    return With(port, count > 0, [&](Port& p) { return p.Set(&PortState::maxBacklog, count); });
}

int Rndx_SetTimerType(int port, uint32_t type, uint32_t /*reserved*/)
{
    return With(port, type == RNDX_TIMER_PRECISE, [](Port&) { return RNDX_OK; });
}

int Rndx_OpenFile(int port, const char* path)
{
    return With(port, path, [&](Port& p) { return p.OpenFile(path); });
}

int Rndx_CloseFile(int port)
{
    return Rndx_CloseStream(port);
}

uint32_t Rndx_GetFileTime(int port)
{
    std::chrono::seconds length{0};
    WithFile(port, true, [&](Port&, const File& file) {
        if (file.length <= 0ms)
            return RNDX_ERROR_NO_TIME;
        length = std::max(std::chrono::round<std::chrono::seconds>(file.length), 1s);
        return RNDX_OK;
    });
    return length.count();
}

int Rndx_GetFileTimeEx(int port, uint32_t* packedStart, uint32_t* packedStop)
{
    return WithFile(port, packedStart && packedStop, [&](Port&, const File& file) {
        if (Pack(file.start) == RNDX_NO_TIME)
            return RNDX_ERROR_NO_TIME;
        *packedStart = Pack(file.start);
        *packedStop = Pack(*file.start + file.length);
        return RNDX_OK;
    });
}

int Rndx_SetPlayPos(int port, float ratio)
{
    return WithFile(port, ratio >= 0 && ratio <= 1, [&](Port& p, const File& file) {
        return p.Seek(std::chrono::round<Millis>(file.length * double{ratio}));
    });
}

int Rndx_SetPlayedTimeEx(int port, uint32_t milliseconds)
{
    return With(port, [&](Port& p) { return p.Seek(Millis(milliseconds)); });
}

int Rndx_Play(int port, void* window)
{
    return With(port, [&](Port& p) { return p.Play(window); });
}

int Rndx_Stop(int port)
{
    return With(port, [](Port& p) { return p.Stop(); });
}

int Rndx_Pause(int port, uint32_t pause)
{
    return With(port, [&](Port& p) { return p.Pause(pause != 0); });
}

int Rndx_Fast(int port)
{
    return With(port, [](Port& p) { return p.ChangeSpeed(+1); });
}

int Rndx_Slow(int port)
{
    return With(port, [](Port& p) { return p.ChangeSpeed(-1); });
}

int Rndx_OneByOne(int port)
{
    return With(port, [](Port& p) { return p.Step(); });
}

int Rndx_SetVideoWindow(int port, uint32_t region, void* window)
{
    return With(port, [&](Port& p) { return p.SetWindow(region, window); });
}

int Rndx_SetDisplayRegion(int port, uint32_t region, const Rndx_Rect* source, void* window, int enable)
{
    return With(port, [&](Port& p) { return p.SetRegion(region, source, window, enable != 0); });
}

int Rndx_RefreshPlay(int port)
{
    return With(port, [](Port& p) { return p.Refresh(); });
}

int Rndx_GetPictureSize(int port, int* width, int* height)
{
    return WithPicture(port, width && height, [&](const AVFrame& picture) {
        *width = picture.width;
        *height = picture.height;
        return RNDX_OK;
    });
}

int Rndx_GetJPEG(int port, uint8_t* buffer, uint32_t bufferSize, uint32_t* pictureSize)
{
    return WithPicture(port, buffer && pictureSize, [&](const AVFrame& picture) {
        const streamformat::Buffer jpeg = EncodeJpeg(picture, bufferSize);
        std::copy(jpeg.begin(), jpeg.end(), buffer);
        *pictureSize = jpeg.size();
        return jpeg.empty() ? RNDX_ERROR_BUFFER_TOO_SMALL : RNDX_OK;
    });
}

uint32_t Rndx_GetSpecialData(int port)
{
    return Pack(ShownOn(port).time);
}

uint32_t Rndx_GetPlayedTime(int port)
{
    return std::chrono::floor<std::chrono::seconds>(ShownOn(port).position).count();
}

uint32_t Rndx_GetPlayedTimeEx(int port)
{
    return ShownOn(port).position.count();
}

uint32_t Rndx_GetCurrentFrameRate(int port)
{
    return ShownOn(port).frameRate;
}

int Rndx_PlaySound(int port)
{
    return With(port, [&](Port&) { return Ports().GiveSoundTo(Ports().Find(port)), RNDX_OK; });
}

int Rndx_StopSound()
{
    return Report(kNoPort, [] { return Ports().GiveSoundTo(nullptr), RNDX_OK; });
}

int Rndx_SetVolume(int port, uint16_t volume)
{
    return With(port, [&](Port& p) { return p.Set(&PortState::volume, volume); });
}

uint16_t Rndx_GetVolume(int port)
{
    return Ask(port, [](Port& p) { return p.Get(&PortState::volume); });
}

int Rndx_SetDecCallBackExMend(int port, Rndx_DecodeCallBack callback, uint8_t* destination,
                              int /*destinationSize*/, int32_t user)
{
    return With(port, !destination, [&](Port& p) {
        return p.SetCallback(&Callbacks::decode, {callback, user});
    });
}

int Rndx_RigisterDrawFun(int port, Rndx_DrawCallBack callback, int32_t user)
{
    return With(port, [&](Port& p) { return p.SetCallback(&Callbacks::draw, {callback, user}); });
}

int Rndx_SetDisplayCallBackEx(int port, Rndx_DisplayCallBack callback, void* user)
{
    return With(port, [&](Port& p) { return p.SetCallback(&Callbacks::display, {callback, user}); });
}

int Rndx_SetEncTypeChangeCallBack(int port, Rndx_EncTypeChangeCallBack callback, int32_t user)
{
    return With(port, [&](Port& p) { return p.SetCallback(&Callbacks::encodingChange, {callback, user}); });
}

int Rndx_SetFileEndCallback(int port, Rndx_FileEndCallBack callback, void* user)
{
    return With(port, [&](Port& p) { return p.SetCallback(&Callbacks::fileEnd, {callback, user}); });
}

int Rndx_SetFileRefCallBack(int port, Rndx_FileRefCallBack callback, void* user)
{
    return With(port, [&](Port& p) { return p.SetCallback(&Callbacks::fileReady, {callback, user}); });
}
