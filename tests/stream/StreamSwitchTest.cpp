#include "StreamFixture.h"

#include "stream/StreamSwitch.h"
#include "streamformat/Writer.h"

using namespace streamformat;

namespace {
// What the session does around a switch, and what its player gets.
class Viewer
{
public:
    Viewer()
    {
        LoadUnits();
        buffer.SetDataCallBack(
            [](int32_t, Bytes data, void* self) { static_cast<Viewer*>(self)->Play(data); }, this);
    }

    static void OnRelay(const StreamPacket& packet, void* self)
    {
        auto& viewer = *static_cast<Viewer*>(self);
        if (packet.dataType == QV_DATA_HEADER)
            viewer.buffer.UpdateStreamHeader(StreamSwitch::Side::Relay, packet.data);
        else if (viewer.buffer.SaveVTDUStream(packet.dataType, packet.data) != 0)
            viewer.Play(packet.data);
    }

    static void OnSide(const StreamPacket& packet, void* self)
    {
        auto& viewer = *static_cast<Viewer*>(self);
        if (packet.dataType == QV_DATA_HEADER)
            viewer.buffer.UpdateStreamHeader(StreamSwitch::Side::P2P, packet.data);
        else
            viewer.buffer.SaveP2PStream(packet.dataType, packet.data);
    }

    Buffer Played() const
    {
        const std::lock_guard guard(m_lock);
        return m_played;
    }

    StreamSwitch buffer;
    std::function<void()> whilePlaying;

private:
    void Play(Bytes data)
    {
        EXPECT_FALSE(m_playing.exchange(true)) << "two deliveries at once";
        if (whilePlaying)
            std::exchange(whilePlaying, nullptr)();
        const std::lock_guard guard(m_lock);
        m_played.insert(m_played.end(), data.begin(), data.end());
        m_playing = false;
    }

    mutable std::mutex m_lock;
    Buffer m_played;
    std::atomic<bool> m_playing = false;
};

// One route's copy of the camera's stream, sent by hand in pieces of a size of its own.
class Sender
{
public:
    Sender(StreamDataCallback callback, Viewer& viewer, Millis origin, Millis from, size_t pieceSize)
        : m_callback(callback), m_viewer(viewer), m_origin(origin), m_index(m_clip->KeyIndexAt(from)),
          m_pieceSize(pieceSize)
    {
        m_callback({.dataType = QV_DATA_HEADER, .data = m_writer.StreamHeader()}, &m_viewer);
    }

    void SendPieces(size_t count)
    {
        for (; count > 0; --count)
        {
            if (m_rest.empty())
                m_rest = m_writer.Write(m_clip->At(m_index++, m_origin));
            const Bytes piece = m_rest.first(std::min(m_pieceSize, m_rest.size()));
            m_rest = m_rest.subspan(piece.size());
            m_callback({.data = piece}, &m_viewer);
        }
    }

    // Whole frames, up to that time since the origin.
    void SendUntil(Millis time)
    {
        while (!m_rest.empty() || m_clip->At(m_index).time < time)
            SendPieces(1);
    }

private:
    const std::shared_ptr<const Clip> m_clip = Clip::Pattern();
    Writer m_writer{m_clip->Audio()};
    const StreamDataCallback m_callback;
    Viewer& m_viewer;
    const Millis m_origin;
    uint64_t m_index;
    const size_t m_pieceSize;
    Bytes m_rest;
};

Millis LocalTime(int hour, int minute, int second)
{
    std::tm time{
        .tm_sec = second, .tm_min = minute, .tm_hour = hour, .tm_mday = 5, .tm_year = 124, .tm_isdst = -1};
    return std::chrono::seconds(mktime(&time));
}

struct Script
{
    Millis origin = LocalTime(10, 0, 0);
    Millis sideFrom{0};
    size_t relayPiece = SIZE_MAX;
    size_t sidePiece = SIZE_MAX;
};

// A switch whose first second is over, and whose relay may stand in the middle of a frame.
struct ScriptedSwitch : Viewer
{
    explicit ScriptedSwitch(const Script& script = {})
        : origin(script.origin), relay(OnRelay, *this, origin, 0s, script.relayPiece),
          side(OnSide, *this, origin, script.sideFrom, script.sidePiece)
    {
        buffer.Reset();
        buffer.BeginSwitch();
        relay.SendUntil(1s);
        relay.SendPieces(1);
        wpx::JumpClock(1001ms);
    }

    // Sends the relay on frame by frame, with the side stream `lead` ahead, until the switch is over.
    SwitchStatus Run(Millis from, Millis to, Millis lead)
    {
        for (Millis time = from; time <= to && buffer.IsSwitching(); time += Clip::kPatternInterval)
        {
            relay.SendUntil(time);
            side.SendUntil(time + lead);
            while (buffer.DoSwitchLogic(), buffer.GetOneVTDUPacket() == 0)
                ;
        }
        return buffer.GetSwitchStatus();
    }

    // Whether the player has got the camera's stream up to that time, byte for byte, sound included.
    bool HasPlayedUntil(Millis time) const
    {
        Viewer reference;
        Sender(OnRelay, reference, origin, 0s, SIZE_MAX).SendUntil(time);
        return Played() == reference.Played();
    }

    const Millis origin;
    Sender relay;
    Sender side;
};

TEST(StreamSwitch, PlaysEveryByteOnceWhereverTheRoutesBeginAndAreCut)
{
    const Script scripts[] = {
        {},
        {.sideFrom = 1s},
        {.sideFrom = 2s},
        {.relayPiece = 100, .sidePiece = 333},
        {.origin = LocalTime(23, 59, 58), .sideFrom = 2s},
    };
    for (const Script& script : scripts)
    {
        for (const bool relayAheadAtFirst : {false, true})
        {
            SCOPED_TRACE(testing::Message() << &script - scripts << ' ' << relayAheadAtFirst);
            ScriptedSwitch play(script);
            if (relayAheadAtFirst)
                EXPECT_LE(play.Run(1040ms, 2520ms, -200ms), SwitchStatus::RelayAhead);
            ASSERT_EQ(play.Run(relayAheadAtFirst ? 2560ms : 1040ms, 4s, 120ms), SwitchStatus::Finished);
            EXPECT_TRUE(play.buffer.IsSwitchFinished() && play.buffer.IsBufferEmpty());

            play.relay.SendUntil(5s);
            play.side.SendUntil(5s);
            play.buffer.EndSwitch();
            play.side.SendUntil(6s);
            EXPECT_TRUE(play.HasPlayedUntil(6s));
        }
    }
}

TEST(StreamSwitch, QueuesTheNewRouteBehindARelayPacketThatIsBeingPlayed)
{
    ScriptedSwitch play;
    play.Run(1040ms, 1200ms, -1s);
    play.relay.SendUntil(1400ms);
    play.whilePlaying = [&] {
        play.side.SendUntil(1600ms);
        EXPECT_EQ(play.buffer.DoSwitchLogic(), SwitchStatus::Finished);
        play.side.SendUntil(2s);
    };
    EXPECT_EQ(play.buffer.GetOneVTDUPacket(), 0);
    EXPECT_TRUE(play.HasPlayedUntil(2s));
}

TEST(StreamSwitch, FindsNoMeetingFrameAmongImplausibleDates)
{
    ScriptedSwitch play;
    auto& getPacket = ParsivoUnit::GetInstance().GetParsivoAPI().QORANA_GetOnePacketEx;
    static const auto real = getPacket.Get();
    getPacket.Set([](void* handle, QORANA_PacketInfo* packet) {
        const auto result = real(handle, packet);
        packet->dwMonth = 13;
        return result;
    });
    EXPECT_EQ(play.Run(1040ms, 3s, 120ms), SwitchStatus::Initial);
    EXPECT_EQ(play.buffer.CompareLastVTDUTimeAndFirstP2PTime(), SwitchStatus::Initial);
    getPacket.Set(real);

    play.buffer.UploadAllVTDUBufferedPackets();
    play.relay.SendUntil(4s);
    EXPECT_TRUE(play.HasPlayedUntil(4s));
}

TEST(StreamSwitch, ReturnsToTheRelayWithoutALossWhenTheNewRouteStalls)
{
    ScriptedSwitch play;
    EXPECT_EQ(play.Run(1040ms, 2s, -200ms), SwitchStatus::RelayAhead);
    play.relay.SendUntil(3s);
    wpx::JumpClock(8001ms);
    EXPECT_EQ(play.buffer.DoSwitchLogic(), SwitchStatus::ReceiveTimeout);
    EXPECT_FALSE(play.buffer.IsSwitchFinished() || play.buffer.IsBufferEmpty());

    const Json::Value report = JsonOf(play.buffer.GetSwitchStatJson());
    EXPECT_EQ(report["ErrCode"], 8);
    EXPECT_GE(report["Cost"].asInt(), 9002);
    EXPECT_THAT(report["ErrDesc"].asString(), testing::StartsWith("StreamType:0, packets per sec: p2p("));

    // These arrive while the held ones are released, and must not overtake them.
    play.whilePlaying = [&] { play.relay.SendUntil(3500ms); };
    play.buffer.UploadAllVTDUBufferedPackets();
    play.buffer.EndSwitch();
    play.side.SendUntil(4s);
    play.relay.SendUntil(4s);
    EXPECT_TRUE(play.HasPlayedUntil(4s));

    play.buffer.Reset();
    play.buffer.BeginSwitch();
    wpx::JumpClock(1001ms);
    EXPECT_EQ(play.Run(4040ms, 5s, 120ms), SwitchStatus::Finished);
    play.side.SendUntil(6s);
    EXPECT_TRUE(play.HasPlayedUntil(6s));
}

TEST(StreamSwitch, AtTheDeadlineMovesOnlyToARouteThatBeginsAfterTheRelay)
{
    ScriptedSwitch behind;
    behind.Run(1040ms, 2s, -200ms);
    EXPECT_EQ(behind.buffer.CompareLastVTDUTimeAndFirstP2PTime(), SwitchStatus::Initial);

    ScriptedSwitch ahead({.sideFrom = 4s});
    EXPECT_EQ(ahead.Run(1040ms, 2s, 3s), SwitchStatus::RelayLater);
    EXPECT_EQ(ahead.buffer.CompareLastVTDUTimeAndFirstP2PTime(), SwitchStatus::Finished);
    EXPECT_EQ(PicturesOf(ahead.Played()).back().time, ahead.origin + 5s - Clip::kPatternInterval);
}

TEST(StreamSwitch, GivesUpWhenItHasHadToDropABlockOfTheNewRoute)
{
    ScriptedSwitch play({.sidePiece = 1});
    play.side.SendPieces(6001);
    EXPECT_EQ(play.buffer.DoSwitchLogic(), SwitchStatus::ReceiveTimeout);
}

TEST(StreamSwitch, MovesARunningPreviewBetweenTwoRoutesOfACamera)
{
    for (const bool relayAheadAtFirst : {false, true})
    {
        SCOPED_TRACE(relayAheadAtFirst);
        Viewer viewer;
        StreamSwitch& buffer = viewer.buffer;
        Scene scene({.key = relayAheadAtFirst ? "secret" : "", .rtp = relayAheadAtFirst});
        scene.camera.SetLag(Route::Relay, relayAheadAtFirst ? 0 : 3);
        scene.camera.SetLag(Route::P2P, relayAheadAtFirst ? 4 : 0);
        scene.front.SetViaStreamer(StreamMethod::Relay);
        ASSERT_EQ(scene.front.Open_V17(scene.task, Viewer::OnRelay, scene.header, &viewer), 0);

        buffer.Reset();
        ASSERT_EQ(scene.front.StartSwitchWithOldP2P(scene.task, Viewer::OnSide, scene.header, &viewer), 0);
        buffer.BeginSwitch();
        wpx::JumpClock(1001ms);
        std::jthread feeder([&] {
            // A relay that is ahead falters now and then, and so lets the other route pass.
            for (int fed = 0; buffer.IsSwitching(); buffer.WaitForVTDUPacket(1s))
            {
                if (buffer.GetOneVTDUPacket() == 0 && relayAheadAtFirst && ++fed % 4 == 0)
                    EXPECT_TRUE(
                        Eventually([&] { return buffer.DoSwitchLogic() != SwitchStatus::RelayAhead; }));
            }
        });
        while (buffer.DoSwitchLogic() < SwitchStatus::Finished)
            buffer.WaitForSwitchStep(1s);
        feeder.join();
        ASSERT_EQ(buffer.GetSwitchStatus(), SwitchStatus::Finished);
        scene.front.DestoryStreamObject();
        buffer.EndSwitch();

        const size_t atCutOver = PicturesOf(viewer.Played()).size();
        ASSERT_TRUE(Eventually([&] { return PicturesOf(viewer.Played()).size() > atCutOver + 3; }));
        EXPECT_TRUE(AreConsecutive(PicturesOf(viewer.Played())))
            << testing::PrintToString(NumbersOf(PicturesOf(viewer.Played())));
    }
}
} // namespace
