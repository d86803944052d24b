#include "streamformat/Stamp.h"

#include "streamformat/Layout.h"

#include <charconv>

namespace streamformat {
namespace {

// The numbers are hexadecimal text: it holds no zero byte to escape, so every stamp has the same size.
constexpr size_t kTimeDigits = 12;
constexpr size_t kNumberDigits = 8;

// An SEI unit with 36 bytes of unregistered user data, and the 16 of them that name the data as ours.
constexpr std::array<uint8_t, 19> kLead = {6,   5,   36,  'V', 'a', 'n', 't', 'r', 'e', 'l',
                                           'F', 'r', 'a', 'm', 'e', 'T', 'i', 'm', 'e'};
constexpr uint8_t kStopBit = 0x80;
static_assert(layout::kUnitStart.size() + kLead.size() + kTimeDigits + kNumberDigits + 1 == Stamp::kSize);

void AppendHex(Buffer& out, uint64_t value, size_t digits)
{
    while (digits-- > 0)
        out.push_back("0123456789abcdef"[(value >> (4 * digits)) & 0xF]);
}

std::optional<uint64_t> ReadHex(Bytes digits)
{
    const char* first = reinterpret_cast<const char*>(digits.data());
    const char* last = first + digits.size();
    uint64_t value = 0;
    if (std::from_chars(first, last, value, 16).ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

void Stamp::AppendTo(Buffer& out) const
{
    layout::Append(out, layout::kUnitStart);
    layout::Append(out, kLead);
    AppendHex(out, static_cast<uint64_t>(time.count()), kTimeDigits);
    AppendHex(out, number, kNumberDigits);
    out.push_back(kStopBit);
}

std::optional<Stamp> Stamp::Parse(Bytes unit)
{
    if (unit.size() < kSize - layout::kUnitStart.size() || !layout::StartsWith(unit, kLead))
        return std::nullopt;

    const auto time = ReadHex(unit.subspan(kLead.size(), kTimeDigits));
    const auto number = ReadHex(unit.subspan(kLead.size() + kTimeDigits, kNumberDigits));
    if (!time || !number)
        return std::nullopt;
    return Stamp{Millis(*time), static_cast<uint32_t>(*number)};
}

} // namespace streamformat
