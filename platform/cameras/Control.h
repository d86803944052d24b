// What tests can do to the simulated network. The library never includes this.
//
//     cameras::TestCamera camera({.routes = {Route::Direct, Route::Relay}});
//     camera.FailNext(Route::Direct, CORVA_ERROR_CONNECT_REFUSED);
//     host.Play(camera);
//     EXPECT_THAT(camera.Attempts(), ElementsAre(Route::Direct, Route::Relay));
//     EXPECT_EQ(camera.Last(Route::Relay)["token"], "token-1");
//
// Any thread may use these objects. Link the CMake target `cameras`.
#pragma once

#include "cameras/Description.h"

#include <annotations.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace cameras {
class Camera;
class Journal;

constexpr int kAlways = -1;

// Reads and disturbs the requests that one end of the network gets.
class PLATFORM_API TestPeer
{
public:
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // The error is in the numbers of the client that makes the request (CorvaError, QuentaError, VocraError),
    // without the base that the library adds. Failures queue up; kAlways lasts until Heal.
    void FailNext(Target target, int error, int times = 1);
    // Forgets the failures that are still queued.
    void Heal(Target target);
    // Runs inside every such request, on the caller's thread, before it is answered. It may block.
    void OnRequest(Target target, std::function<void()> hook);

    // Failed requests are kept too, oldest first.
    std::vector<Request> Requests(Target target) const;
    int Count(Target target) const;
    // Has no arguments when there was none.
    Request Last(Target target) const;
    // Waits until that many have come; false after 30 s of real time.
    [[nodiscard]] bool Await(Target target, int count = 1) const;

protected:
    explicit TestPeer(std::shared_ptr<Journal> journal);
    ~TestPeer();

    std::shared_ptr<Journal> m_journal;
};

// A camera that is on the network for the life of this object.
class PLATFORM_API TestCamera : public TestPeer
{
public:
    // Without a serial it gets one that the process has not seen, so that none of the library's caches
    // knows it.
    explicit TestCamera(Description description = {});
    ~TestCamera();

    const std::string& Serial() const;
    const std::string& Key() const;

    // Also forgets what the next links of a route were arranged to do: fall silent, break off or be damaged.
    void Heal(Target target);

    // The routes of the streams that were asked for, in order, whether they opened or not.
    std::vector<Route> Attempts() const;
    // The links that are open now. One that was cut or silenced counts until the client stops it.
    int Links(Route route) const;
    // Waits until exactly that many are open; false after 30 s of real time.
    [[nodiscard]] bool AwaitLinks(Route route, int count) const;
    bool IsPreConnected() const;

    // Changes where the camera can be reached from now on; open links stay.
    void SetRoutes(std::set<Route> routes);
    // Breaks the links that are open, each in its client's way; new ones work. A relay stream gets the
    // message "6520", a cloud download CORVA_DATA_END, any other stream CORVA_MSG_STREAM_LOST, a talk
    // VOCRA_ERROR_CLOSED_BY_DEVICE and a data link CORVA_DATA_LINK_LOST. Cutting P2P or PreConnected also
    // loses the pre-connections, with CORVA_P2P_LOST.
    void Cut(Route route);
    // The links that are open say nothing more; new ones work.
    void Silence(Route route);

    enum class After
    {
        Open,  // not even a header comes
        Header // no data follows it
    };
    // The next links open, and then fall silent. kAlways lasts until Heal.
    void SilenceNext(Route route, After moment, int times = 1);
    // New live streams run that many frames behind the camera: 3 on the relay and the proxy, else 0, at
    // first.
    void SetLag(Route route, int frames);
    // The relay client reports these costs for the streams that start from now on, whether they go through
    // the proxy or not; at first each is 0.
    void SetProxyCosts(const ProxyCosts& costs);
    // The next playback or download breaks off, as by Cut, after that many video frames.
    void CutNextAfter(Route route, int frames);
    // The next playback or download damages the video frame that follows that many, and goes on: the frame
    // is still found and timed, but no key opens it.
    void DamageNextAfter(Route route, int frames);
    // The next seek is accepted, but nothing comes of it.
    void IgnoreNextSeek();

    // Hands the open links' data callbacks a packet, with a data type of their client. It works on a link
    // that is silent, too.
    void Inject(Route route, uint32_t dataType, std::string_view data = {});
    // Hands their message callbacks a CorvaMessage with an error. A talk gets the error alone, and with
    // Route::PreConnected the pre-connections get it as their status when the message is 0.
    void Notify(Route route, uint32_t message, uint32_t error);
    // Hands them a CORVA_MSG_STAGE for that step.
    void NotifyStage(Route route, uint32_t step);

    // The operation code in use is refused from now on, with CORVA_ERROR_CODE_EXPIRED.
    void ExpireCode();
    std::string OperationCode() const;

    // A format takes this long, on the runtime's clock.
    static constexpr int kFormatSeconds = 3;
    // The disk reports this CorvaDiskState from now on, whatever is done to it.
    void SetDiskState(int state);
    void RemoveDisk();
    // The light of each index, as it was last configured.
    std::map<uint32_t, uint32_t> Lights() const;
    void SetLights(const std::map<uint32_t, uint32_t>& lights);

    // The JPEG that the camera gives as every record cover, and cloud storage as every picture.
    std::string Picture() const;

private:
    explicit TestCamera(std::shared_ptr<Camera> camera);

    const std::shared_ptr<Camera> m_camera;
};

// The servers behind the requests that concern no camera. They are as new when this object comes, and again
// when it goes; there is one at a time.
class PLATFORM_API TestServers : public TestPeer
{
public:
    TestServers();
    ~TestServers();

    // An upload becomes a file in it, named by its file id or else its file name.
    void SetUploadFolder(const std::string& folder);
    // At first STUN_NAT_FULL_CONE and 203.0.113.7. With an empty address none is found.
    void SetClientNat(int natType, const std::string& publicAddress);

    // What the clients were last configured with in this process, or an empty text: "logPrint", "natType",
    // "nat34Limit", "p2pKey" (its 66 bytes), "reverseDirectCleared" (the serial, or "*"), "corvaPublicKey",
    // "relayPublicKey" and "relayResponseDelay".
    static std::string Setting(const std::string& name);
};
} // namespace cameras
