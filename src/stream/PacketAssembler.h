#pragma once

#include "stream/StreamTypes.h"
#include "units/ParsivoUnit.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Gathers the blocks of one route of a switch into packets, and stamps each with a frame time. A block that
// completes a frame closes the packet of the blocks up to the frame before, so two routes that carry the same
// frames give packets of the same times and contents. It takes no lock.
class CPacketAssembler
{
public:
    // One piece of a stream, as its transport delivered it.
    struct Block
    {
        int32_t dataType = QV_DATA_STREAM;
        std::vector<uint8_t> data;
    };

    struct Packet
    {
        std::vector<Block> vtStreamData; // empty in the first packet
        uint32_t iDataTime = 0;          // milliseconds of the day; 0 when the frame's date is implausible
        int32_t iPacketType = -1;
    };

    // At most kStreamHeaderCapacity bytes.
    void SetHeader(std::span<const uint8_t> header);

    // Without an analyser no packet is ever closed.
    void CreateAnalyzer();
    void DestroyAnalyzer() { m_analyzer.reset(); }

    std::optional<Packet> Add(Block block);

    // The blocks that are in no packet yet, oldest first.
    std::vector<Block> TakeRemainder();
    bool IsEmpty() const { return m_heldBack.empty() && m_pending.empty(); }

private:
    std::optional<Packet> ParseStreamDataTime(std::span<const uint8_t> data);

    std::array<uint8_t, kStreamHeaderCapacity> m_header{};
    ParsivoUnit::Handle m_analyzer;
    std::vector<Block> m_heldBack; // up to the last closing
    std::vector<Block> m_pending;  // since then
};
