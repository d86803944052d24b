#pragma once

#include "streamformat/Cipher.h"

#include <array>
#include <optional>

namespace streamformat {

// The values are those of the header's system format field.
enum class Packaging : uint16_t
{
    Ps = 2,
    Rtp = 4,
};

constexpr size_t kHeaderSize = 40;
using HeaderBytes = std::array<uint8_t, kHeaderSize>;

// What the first 40 bytes of a stream say.
struct Header
{
    Packaging packaging = Packaging::Ps;
    AudioFormat audio;
    uint32_t keyCheck = 0; // Cipher::Check() of the stream's key; 0 for a clear stream

    // Whether the stream can be read with this key.
    bool Accepts(const Cipher& cipher) const { return keyCheck == 0 || keyCheck == cipher.Check(); }

    HeaderBytes Serialize() const;

    // Nothing if the bytes are too few, or are not the header of a stream in this format.
    static std::optional<Header> Parse(Bytes bytes);
};

} // namespace streamformat
