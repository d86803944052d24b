#pragma once

#include "cameras/Control.h"
#include "core/LastError.h"
#include "stream/StreamTrans.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <corva.h>
#include <gmock/gmock.h>
#include <json/value.h>
#include <quenta.h>
#include <vantrel/messages.h>

#include <future>
#include <mutex>

using cameras::Call;
using cameras::kAlways;
using cameras::Route;
using After = cameras::TestCamera::After;

constexpr char kRecordingStart[] = "20240105T100000Z";
constexpr char kRecordingStop[] = "20240105T100100Z";

// Keeps what a data callback gets.
class Receiver
{
public:
    struct Packet
    {
        StreamStatus status;
        StreamWay way;
        int32_t dataType;
        size_t size;
    };

    static void OnPacket(const StreamPacket& packet, void* receiver);

    std::vector<Packet> Packets() const;
    size_t Count(StreamStatus status = StreamStatus::Data) const;
    size_t CountType(int32_t dataType) const;
    std::vector<streamformat::Frame> Pictures() const;

    // Waits until that many further packets have come.
    [[nodiscard]] bool AwaitMore(size_t count = 1) const;

    // Runs inside the callback, after the packet was kept. Set it before the open.
    std::function<void(const StreamPacket&)> hook;

private:
    mutable std::mutex m_lock;
    std::vector<Packet> m_packets;
    streamformat::Buffer m_stream;
};

// A stream front and a camera of its own. The first one loads the units and plays the host.
struct Scene
{
    struct Message
    {
        int type;
        int error;
        std::string text;

        bool operator==(const Message&) const = default;
    };

    explicit Scene(cameras::Description description = {
                       .routes = {Route::Relay, Route::Proxy, Route::Direct, Route::P2P}});

    int Open(StreamMethod method);
    int PreConnect() { return front.StartP2PConnections(task, nullptr); }
    void MakePlayback(BusinessType type = BusinessType::Playback);
    CloudPlayParam CloudFile() const;

    // Opens on another thread; the result is 0 or the error.
    std::future<int> OpenLater(StreamMethod method);

    Json::Value Statistics() const;
    std::vector<Message> Messages() const;

    const int playId;
    cameras::TestCamera camera;
    PreviewParamV17 task;
    StreamHeader header;
    Receiver receiver;
    Receiver side;
    std::vector<int> failures; // what the play-failed callback was told
    CCostTimer timer;
    CStreamTrans front;
};

void LoadUnits();
Json::Value JsonOf(const std::string& text);

template <class Result>
bool IsReady(const std::future<Result>& future)
{
    return future.wait_for(0s) == std::future_status::ready;
}
