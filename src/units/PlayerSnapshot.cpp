#include "units/PlayerSnapshot.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "units/RendixUnitMgr.h"

#include <climits>
#include <new>

namespace {
// These pictures hold one field of a frame, which the player may scale up.
constexpr int kFieldWidth = 704;
constexpr int kPalFieldHeight = 288;
constexpr int kNtscFieldHeight = 240;

// As much as the picture takes uncompressed; 0 when the host could not be told such a size.
uint32_t BufferSize(int64_t width, int64_t height)
{
    if (width == kFieldWidth && (height == kPalFieldHeight || height == kNtscFieldHeight))
        width *= 2;
    if (width <= 0 || height <= 0 || width * height > INT_MAX / 3 * 2)
        return 0;
    return width * height * 3 / 2;
}
} // namespace

std::optional<JpegPicture> CaptureJpeg(int port)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    int width = 0;
    int height = 0;
    if (player.GetPictureSize(port, width, height) != 0)
        return std::nullopt;

    const uint32_t capacity = BufferSize(width, height);
    JpegPicture picture;
    if (capacity > 0)
        picture.bytes.reset(new (std::nothrow) uint8_t[capacity]);
    if (!picture.bytes)
    {
        LOG_ERROR("Alloc data buffer failed! Size:%u, SysError:%d\n", capacity, WPX_GetSystemLastError());
        SetSDKLastError(QV_ERROR_NO_RESOURCE);
        return std::nullopt;
    }

    if (player.GetJPEG(port, picture.bytes.get(), capacity, picture.size) != 0)
        return std::nullopt;
    return picture;
}
