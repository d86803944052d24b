/*
 * Packs a frame's time, number and kind and the key check into a label, and unpacks them. Both
 * directions use the same table of fields.
 */
#include "streamformat/Layout.h"

namespace streamformat::layout {
namespace {

struct Field
{
    size_t offset;
    size_t size;
};
// Each byte carries seven bits: the time gets 42, the number 35, which covers its 32, and the key
// check 28, as in kKeyCheckMask.
constexpr Field kTime{0, 6};
constexpr Field kNumber{6, 5};
constexpr Field kKind{11, 1};
constexpr Field kKeyCheck{kLabelIdentitySize, 4};

constexpr uint8_t kTopBit = 0x80;
constexpr int kBitsPerByte = 7;

void Put(Label& label, Field field, uint64_t value)
{
    // Runs from the last byte to the first; bits beyond the field are dropped. In two bytes, 300 =
    // 2 * 128 + 44 becomes 82 AC.
    for (size_t i = field.size; i-- > 0; value >>= kBitsPerByte)
        label[field.offset + i] = static_cast<uint8_t>(value | kTopBit);
}

uint64_t Get(Bytes label, Field field)
{
    uint64_t value = 0;
    for (const uint8_t byte : label.subspan(field.offset, field.size))
        value = value << kBitsPerByte | (byte ^ kTopBit);
    return value;
}

} // namespace

Label MakeLabel(const Frame& frame, uint32_t keyCheck)
{
    Label label{};
    Put(label, kTime, static_cast<uint64_t>(frame.time.count()));
    Put(label, kNumber, frame.number);
    Put(label, kKind, static_cast<uint64_t>(frame.kind));
    Put(label, kKeyCheck, keyCheck);
    return label;
}

bool ReadLabel(Bytes label, Frame& frame, uint32_t& keyCheck)
{
    // Get() clears the top bit by flipping it, so every byte must have it set. A refused label
    // leaves `frame` untouched.
    if (!std::all_of(label.begin(), label.end(), [](uint8_t byte) { return byte & kTopBit; }) ||
        Get(label, kKind) > static_cast<uint64_t>(FrameKind::Audio))
        return false;

    frame.time = Millis(Get(label, kTime));
    frame.number = static_cast<uint32_t>(Get(label, kNumber));
    frame.kind = static_cast<FrameKind>(Get(label, kKind));
    keyCheck = static_cast<uint32_t>(Get(label, kKeyCheck));
    return true;
}

} // namespace streamformat::layout
