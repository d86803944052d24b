/*
 * Turns the steps of an input into stream data for the sink. Run takes the letter off a step and
 * reads the rest as its argument. Frames come from the clip at m_next, pass through the one
 * writer, which packages them, and leave through Send in blocks of at most m_blockSize. Position,
 * block size and writer last from step to step, so the order of steps matters.
 */
#include "support/StreamScript.h"

#include <vantrel/vantrel.h>

#include <climits>

using namespace streamformat;

namespace {
constexpr unsigned kCountMask = 0x0F;
constexpr unsigned kFrameKinds = 3;
constexpr size_t kBlockSizeUnit = 37;

// Takes a number off the front, high byte first; of fewer bytes when the text ends.
uint64_t TakeNumber(std::string_view& text, size_t size)
{
    uint64_t number = 0;
    // The bytes 01 02 give 258, also when six were asked for; an empty text gives 0.
    for (; size > 0 && !text.empty(); --size, text.remove_prefix(1))
        number = number << CHAR_BIT | static_cast<uint8_t>(text.front());
    return number;
}

// Moves add up and wrap at the end: in 4 bytes, moves of 2 and 3 change positions 2 and then 1. A
// last byte without a partner is ignored. The sound bytes must not be empty, as the position is
// taken modulo their number.
Buffer Damaged(Bytes sound, std::string_view damage)
{
    Buffer bytes(sound.begin(), sound.end());
    for (size_t position = 0; damage.size() > 1;)
    {
        position = (position + TakeNumber(damage, 1)) % bytes.size();
        bytes[position] = TakeNumber(damage, 1);
    }
    return bytes;
}
} // namespace

// The writer needs the clip's audio, so m_clip must stay declared before m_writer.
StreamScript::StreamScript(Packaging packaging, std::string_view key, Sink sink)
    : m_sink(std::move(sink)), m_writer(m_clip->Audio(), packaging, key)
{}

unsigned StreamScript::Count(std::string_view argument)
{
    return TakeNumber(argument, 1) & kCountMask;
}

bool StreamScript::Run(std::string_view step)
{
    switch (TakeNumber(step, 1))
    {
    case 'H':
        // The header goes to the sink whole, whatever the block size.
        m_sink(QV_DATA_HEADER, Damaged(m_writer.StreamHeader(), step));
        return true;
    case 'F':
        Send(Damaged(NextFrame(), step));
        return true;
    case '+':
        for (unsigned left = Count(step); left > 0; --left)
            Send(NextFrame());
        return true;
    case 'J':
        // The frames left out never reach the writer.
        m_next += Count(step);
        return true;
    case 'M':
        Send(MakeFrame(step));
        return true;
    case 'B':
        Send(Buffer(step.begin(), step.end()));
        return true;
    case 'T':
    {
        const uint32_t dataType = TakeNumber(step, 1);
        m_sink(dataType, Buffer(step.begin(), step.end()));
        return true;
    }
    case 'C':
        // C0 gives blocks of 37 bytes and C9 of 370. The added 1 keeps the size above zero,
        // without which Send would never advance.
        m_blockSize = (Count(step) + 1) * kBlockSizeUnit;
        return true;
    default:
        return false;
    }
}

Bytes StreamScript::NextFrame()
{
    return m_writer.Write(m_clip->At(m_next++, kOrigin));
}

// Without a payload of its own it has that of the pattern's next frame, which a decoder takes.
Bytes StreamScript::MakeFrame(std::string_view fields)
{
    constexpr size_t kTimeSize = 6;
    Frame frame = m_clip->At(m_next++);
    frame.kind = static_cast<FrameKind>(TakeNumber(fields, 1) % kFrameKinds);
    frame.time = Millis(TakeNumber(fields, kTimeSize));
    // Added to the pattern's own number, so fields that end early leave it as it was.
    frame.number += TakeNumber(fields, sizeof(frame.number));
    frame.displayDelay = Millis(TakeNumber(fields, sizeof(uint32_t)));
    if (!fields.empty())
        frame.payload = std::make_shared<Buffer>(fields.begin(), fields.end());
    return m_writer.Write(frame);
}

// Each block is a copy of just its size, so that a sanitizer sees a read past its end.
void StreamScript::Send(Bytes stream) const
{
    // The test comes last, so an empty stream still reaches the sink once, as an empty block.
    do
    {
        const Bytes block = stream.first(std::min(stream.size(), m_blockSize));
        m_sink(QV_DATA_STREAM, Buffer(block.begin(), block.end()));
        stream = stream.subspan(block.size());
    } while (!stream.empty());
}
