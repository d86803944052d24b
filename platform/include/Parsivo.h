#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>

// The stream analyser: splits a stream, cut at any byte, into whole frames with their times. It needs no key.
// A handle is for one thread at a time.

enum QORANA_PacketType : uint32_t
{
    QORANA_PACKET_HEADER = 0,
    QORANA_PACKET_KEY_FRAME = 1,
    QORANA_PACKET_B_FRAME = 2,
    QORANA_PACKET_P_FRAME = 3,
    QORANA_PACKET_AUDIO = 10,
    QORANA_PACKET_PRIVATE = 11,
};

enum QORANA_Result : int
{
    QORANA_OK = 0,
    QORANA_ERROR_ARGUMENT = 1,
    QORANA_ERROR_NO_PACKET = 2,
    QORANA_ERROR_RESOURCE = 3,
};

struct QORANA_PacketInfo
{
    uint32_t dwReserved0[3];
    uint32_t dwYear; // the frame's date and time, in local time
    uint32_t dwMonth;
    uint32_t dwDay;
    uint32_t dwHour;
    uint32_t dwMinute;
    uint32_t dwSecond;
    uint32_t dwMillisecond;
    uint32_t dwFrameNum;
    uint32_t dwReserved1[3];
    uint32_t dwPacketType; // QORANA_PacketType
    uint32_t dwPacketSize;
    const uint8_t* pPacketBuffer; // the frame as MPEG-PS; valid until the next call on the handle
    uint32_t dwEncrypted;
    uint32_t dwReserved2[11];
};
static_assert(sizeof(QORANA_PacketInfo) == 120);
static_assert(offsetof(QORANA_PacketInfo, dwYear) == 12 && offsetof(QORANA_PacketInfo, dwSecond) == 32);
static_assert(offsetof(QORANA_PacketInfo, dwFrameNum) == 40 &&
              offsetof(QORANA_PacketInfo, dwPacketType) == 56);
static_assert(offsetof(QORANA_PacketInfo, dwPacketSize) == 60 &&
              offsetof(QORANA_PacketInfo, pPacketBuffer) == 64);
static_assert(offsetof(QORANA_PacketInfo, dwEncrypted) == 72);

extern "C" {
// `header` is the stream's 40-byte header. Null if it is not one.
PLATFORM_API void* QORANA_CreateStreamEx(uint32_t bufferSize, const uint8_t* header);
PLATFORM_API void QORANA_Destroy(void* handle);

// Non-zero if the data was taken. It is refused while packets that were not fetched leave no room for it.
// The stream header, garbage and frames that were cut short are taken and passed over.
PLATFORM_API int QORANA_InputData(void* handle, const uint8_t* data, uint32_t length);

// QORANA_OK with the next whole frame, or QORANA_ERROR_NO_PACKET. Pictures other than key frames are all
// reported as QORANA_PACKET_P_FRAME, since encryption hides the difference.
PLATFORM_API int QORANA_GetOnePacketEx(void* handle, QORANA_PacketInfo* packet);

// Nothing calls these, and the stand-in does not export them.
PLATFORM_API int QORANA_ClearBuffer(void* handle);
PLATFORM_API int QORANA_GetLastErrorH(void* handle);
PLATFORM_API int QORANA_GetRemainData(void* handle, uint8_t* data, uint32_t* length);
PLATFORM_API uint32_t QORANA_GetVersion();
}
