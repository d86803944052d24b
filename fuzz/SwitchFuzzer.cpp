// Two routes send into the switch buffer and its analysers. The first piece of the input wraps the streams in
// RTP when it is not empty. Each further one is a step of StreamScript for the route in turn, or:
//
//     X     the other route's turn; the relay has the first
//     S     begins a switch          E  ends it
//     D     a step of the switch     L  its last resort
//     G<n>  plays n relay packets    U  gives the switch up
//     W<n>  lets n seconds pass
#include "play/RtpEndFlag.h"
#include "stream/StreamSwitch.h"
#include "support/Folders.h"
#include "support/StreamScript.h"
#include "support/Target.h"
#include "units/LibPaths.h"
#include "wpx/Control.h"

using streamformat::Bytes;
using streamformat::Packaging;
using Side = StreamSwitch::Side;

namespace {
void Steer(StreamSwitch& buffer, char letter, unsigned count)
{
    switch (letter)
    {
    case 'S':
        buffer.Reset();
        return buffer.BeginSwitch();
    case 'E':
        buffer.GetSwitchStatJson();
        return buffer.EndSwitch();
    case 'D':
        buffer.DoSwitchLogic();
        return;
    case 'L':
        buffer.CompareLastVTDUTimeAndFirstP2PTime();
        return;
    case 'G':
        for (; count > 0; --count)
            buffer.GetOneVTDUPacket();
        return;
    case 'U':
        return buffer.UploadAllVTDUBufferedPackets();
    case 'W':
        return wpx::JumpClock(std::chrono::seconds(count));
    }
}
} // namespace

void SetUp()
{
    InitLibPaths(LibFolder().c_str());
    Require(ParsivoUnit::GetInstance().LoadAnalyzeLib(), "the analyser loads");
}

void Fuzz(const std::string& input)
{
    size_t unplayed = 0;
    StreamSwitch buffer;
    const auto play = [](int32_t, Bytes data, void* user) {
        size_t& left = *static_cast<size_t*>(user);
        Require(data.size() <= left, "no block is played twice");
        left -= data.size();
        HasRtpEndFlag(data);
    };
    buffer.SetDataCallBack(play, &unplayed);

    Side side = Side::Relay;
    const auto receive = [&](uint32_t dataType, Bytes data) {
        if (dataType == QV_DATA_HEADER)
            return buffer.UpdateStreamHeader(side, data);
        unplayed += data.size();
        if (side == Side::P2P)
            buffer.SaveP2PStream(dataType, data);
        else if (buffer.SaveVTDUStream(dataType, data) != 0)
            play(dataType, data, &unplayed);
    };

    const std::vector<std::string_view> pieces = Pieces(input);
    const Packaging packaging = pieces.front().empty() ? Packaging::Ps : Packaging::Rtp;
    StreamScript relay(packaging, "", receive);
    StreamScript p2p(packaging, "", receive);
    for (const std::string_view step : std::span(pieces).subspan(1))
    {
        if (step.starts_with('X'))
            side = side == Side::Relay ? Side::P2P : Side::Relay;
        else if (!step.empty() && !(side == Side::Relay ? relay : p2p).Run(step))
            Steer(buffer, step.front(), StreamScript::Count(step.substr(1)));
    }
}
