#pragma once

#include <cstdint>
#include <memory>
#include <optional>

struct JpegPicture
{
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
};

// The picture that a port of the player has shown last. None on failure, with the last error set.
std::optional<JpegPicture> CaptureJpeg(int port);
