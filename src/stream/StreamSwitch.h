#pragma once

#include "stream/PacketAssembler.h"
#include "stream/StreamTypes.h"

#include <wpx.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

enum class SwitchStatus : int32_t
{
    Initial = 0,
    RelayAhead = 2,
    RelayLater = 3, // "SWITCH_VTDU_LATER": the new route is ahead; the frame where they meet is looked for
    Finished = 4,   // "SWITCH_FINISHED"
    Deadline = 5,   // the session sets these three
    Stopped = 6,
    PreConnectionLost = 7,
    ReceiveTimeout = 8, // "SWITCH_RECEAVE_STREAM_TIMEOUT"
};

// Moves a live picture from the relay ("VTDU") to a new route ("P2P") at the frame where the two meet. It
// keeps the order itself: whichever threads feed and drive it, every block reaches the data callback once,
// in order, one at a time and with no lock held. The callback runs on one of the threads that call in;
// while it runs the others queue their blocks behind it, and never wait for it.
//
// Whether or not a switch runs, the session offers every relay block to SaveVTDUStream and gives every
// block of the side stream to SaveP2PStream. A switch goes:
//   1. Reset, then the side stream is opened, then BeginSwitch.
//   2. One thread repeats DoSwitchLogic until Finished or ReceiveTimeout; at the deadline it calls
//      CompareLastVTDUTimeAndFirstP2PTime. Another repeats GetOneVTDUPacket while IsSwitching.
//   3. Finished: the relay stream is closed. Otherwise UploadAllVTDUBufferedPackets (not for a stop),
//      SetSwitchStatus, and the side stream is closed.
//   4. GetSwitchStatJson, then EndSwitch.
class StreamSwitch
{
public:
    using DataCallback = void (*)(int32_t dataType, std::span<const uint8_t> data, void* user);

    enum class Side
    {
        P2P = 1,
        Relay = 2,
    };

    void SetDataCallBack(DataCallback callback, void* user);
    void SetStreamType(uint16_t streamType); // for the report

    // A header stays until the next one of its side. One that is empty or too long is refused.
    void UpdateStreamHeader(Side side, std::span<const uint8_t> header);

    // Forgets the last switch, and keeps the blocks of the side stream from now on.
    void Reset();

    // Creates the analysers from the two headers and starts the switch's clocks.
    void BeginSwitch();

    // Destroys the analysers, drops what is still held, and returns the status to Initial. After a cut-over
    // the side stream goes on through SaveP2PStream.
    void EndSwitch();

    // 0 when the switch has dealt with the block: held it, queued it, or dropped it after the cut-over. -1
    // when the caller is to play it itself, which includes the first second of a switch.
    int SaveVTDUStream(int32_t dataType, std::span<const uint8_t> data);

    // Keeps the block until the cut-over, and delivers it afterwards. -1 when it was dropped.
    int SaveP2PStream(int32_t dataType, std::span<const uint8_t> data);

    // Takes the oldest relay packet and delivers it, so that none counts as shown without being so. -1 when
    // none is held.
    int GetOneVTDUPacket();

    // One step: assembles what the new route has brought, and cuts over when the streams meet.
    SwitchStatus DoSwitchLogic();

    // The last resort: cuts over when the new route begins at or after the relay's last frame. Finished or
    // Initial.
    SwitchStatus CompareLastVTDUTimeAndFirstP2PTime();

    // Gives the switch up: delivers what is held of the relay, and holds nothing of it from then on.
    void UploadAllVTDUBufferedPackets();

    // Each returns when its call may have something to do, when the switch is over, or after the time-out.
    void WaitForSwitchStep(std::chrono::milliseconds timeout);
    void WaitForVTDUPacket(std::chrono::milliseconds timeout);

    // Any status from Finished on ends the switch and fixes its cost.
    void SetSwitchStatus(SwitchStatus status);
    SwitchStatus GetSwitchStatus() const;

    // True from BeginSwitch until the switch has cut over, was given up or was ended.
    bool IsSwitching() const;
    bool IsSwitchFinished() const; // Finished, Deadline or Stopped

    // Whether every block of the new route is in a packet or delivered.
    bool IsBufferEmpty() const;

    // The "SwitchInfo" detail of the session's report.
    std::string GetSwitchStatJson() const;

private:
    using Block = CPacketAssembler::Block;
    using Packet = CPacketAssembler::Packet;

    enum class Phase
    {
        Idle,      // the relay passes by; the side stream is dropped
        Prepared,  // the relay passes by; the side stream is kept
        Switching, // both are kept
        CutOver,   // the relay is dropped; the side stream is delivered
        Moved,     // a new relay stream would pass by; the side stream is delivered
    };

    // The last relay packet that went to the player.
    struct Shown
    {
        uint32_t time = 0;
        int32_t type = -1;
        bool hadBlocks = false;
    };

    void CreateAnalyzers() REQUIRES(m_lock);
    void DestroyAnalyzers() REQUIRES(m_lock);
    void Step() REQUIRES(m_lock);
    void AssembleP2PPackets() REQUIRES(m_lock);
    bool HasCutOver() const REQUIRES(m_lock) { return m_phase == Phase::CutOver || m_phase == Phase::Moved; }
    bool IsDeliveryPending() const REQUIRES(m_lock) { return m_delivering || !m_outbox.empty(); }
    void CutOverAtMeetingFrame() REQUIRES(m_lock);
    void CutOver(size_t firstPacket, const char* occasion) REQUIRES(m_lock);
    void UploadAllP2PBufferedPackets() REQUIRES(m_lock);
    void CleanStreamBuffer() REQUIRES(m_lock);
    void SetStatus(SwitchStatus status) REQUIRES(m_lock);
    void Queue(std::vector<Block> blocks) REQUIRES(m_lock);
    int QueueBehindDelivery(int32_t dataType, std::span<const uint8_t> data) REQUIRES(m_lock);
    void DeliverQueued() EXCLUDES(m_lock);
    void DeliverRest() EXCLUDES(m_lock);
    void Deliver(int32_t dataType, std::span<const uint8_t> data) EXCLUDES(m_lock);

    mutable WPX_Mutex m_lock;
    WPX_Condition m_changed;
    DataCallback m_callback GUARDED_BY(m_lock) = nullptr;
    void* m_user GUARDED_BY(m_lock) = nullptr;
    Phase m_phase GUARDED_BY(m_lock) = Phase::Idle;
    SwitchStatus m_status GUARDED_BY(m_lock) = SwitchStatus::Initial;

    CPacketAssembler m_relay GUARDED_BY(m_lock);
    std::deque<Packet> m_vtduBuffer GUARDED_BY(m_lock);
    Shown m_shown GUARDED_BY(m_lock);
    bool m_shownChanged GUARDED_BY(m_lock) = false; // since the last step

    CPacketAssembler m_p2p GUARDED_BY(m_lock);
    std::deque<Block> m_p2pBuffer GUARDED_BY(m_lock); // not yet analysed
    std::deque<Packet> m_p2pSwitchBuffer GUARDED_BY(m_lock);
    bool m_overflowed GUARDED_BY(m_lock) = false;

    // What is decided but not yet delivered. The thread that finds no delivery running empties it.
    std::deque<Block> m_outbox GUARDED_BY(m_lock);
    bool m_delivering GUARDED_BY(m_lock) = false;

    WPX_Clock::time_point m_startTime GUARDED_BY(m_lock);
    WPX_Clock::time_point m_growthTime GUARDED_BY(m_lock);
    uint32_t m_cost GUARDED_BY(m_lock) = 0;
    uint32_t m_p2pBlocksTaken GUARDED_BY(m_lock) = 0;
    uint32_t m_vtduPacketsTaken GUARDED_BY(m_lock) = 0;
    uint32_t m_p2pBlocksSaved GUARDED_BY(m_lock) = 0; // the running numbers of the log
    uint32_t m_vtduBlocksSaved GUARDED_BY(m_lock) = 0;
    uint16_t m_streamType GUARDED_BY(m_lock) = 0;
};
