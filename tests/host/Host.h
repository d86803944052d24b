// A host of the built library, which it drives through the C interface only:
//
//     TEST_F(LivePreview, FallsBackToTheRelay)     // struct LivePreview : HostTest {};
//     {
//         camera.FailNext(Route::Direct, CORVA_ERROR_CONNECT_REFUSED);
//         host.Play(camera, {.route = QV_ROUTE_DIRECT});
//         EXPECT_EQ(host.Await(QV_MSG_PLAY_STARTED).text, "8");
//         host.Stream().Await(QV_DATA_STREAM, 10);
//     }
//
// What the library keeps across QV_FiniLib outlives a Host too. A TestCamera's serial and a Host's client id
// are therefore new each time, and a test that needs a library which has never run uses InFreshProcess.
#pragma once

#include "cameras/Control.h"
#include "host/Descriptions.h"
#include "host/Messages.h"
#include "host/Packets.h"

#include <vantrel/vantrel.h>

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <memory>

using cameras::Call;
using cameras::Route;

enum class TokenSource
{
    Batches,
    Single, // heeded only in a process that has never had Batches
    None    // likewise
};

struct HostOptions
{
    TokenSource tokens = TokenSource::Batches;
    const char* libraryFolder = nullptr;
};

// With no display, any window but a null one has the pictures decoded off screen.
inline void* const kOffScreenWindow = reinterpret_cast<void*>(1);

struct PlayOptions
{
    std::optional<int> session; // the host's own Session() unless given
    void* window = nullptr;
    int type = QV_PLAY_LIVE;
    cameras::Recording range;
    unsigned route = QV_ROUTE_AUTO;
    std::string device = "{}"; // changes to DeviceJson
    std::string server = "{}"; // changes to ServerJson
};

// Starts the library, and finishes it when it goes. There is one at a time.
class Host : public Messages
{
public:
    explicit Host(HostOptions options = {});
    ~Host();

    // Finish delivers every message that was sent, and frees the sessions.
    void Start();
    void Finish();

    // Where the key store and the sound settings are. It exists, in the test program's private home.
    static std::filesystem::path ProfileFolder();

    const char* ClientId() const { return m_clientId.c_str(); }

    // A session whose stream and covers are collected; Session() is the same one until it is freed.
    int NewSession();
    int Session();
    void Free(int session);
    Packets& Stream(std::optional<int> session = {}) { return SinkOf(session).stream; }
    Packets& Covers(std::optional<int> session = {}) { return SinkOf(session).covers; }

    // The result of QV_Play_V17.
    int Play(const cameras::TestCamera& camera, const PlayOptions& options = {});

    // Both throw when the play does not start, or stop.
    Message PlayAndAwait(const cameras::TestCamera& camera, const PlayOptions& options = {});
    Message StopAndAwait(std::optional<int> session = {});

    // QV_StartPreConnection waits on the runtime's clock, so it gets a thread. The result is 0 or its error.
    std::future<int> PreConnect(const cameras::TestCamera& camera, int session,
                                std::string_view device = "{}");

    // Jumps the clock through that many pictures of a running stream, never far ahead of its delivery.
    void FastForward(int pictures, std::optional<int> session = {});

private:
    struct Sink
    {
        Packets stream;
        Packets covers;
    };

    Sink& SinkOf(std::optional<int> session);
    std::string NextToken() { return "token-" + std::to_string(++m_tokensIssued); }
    static int OnTokens(const char* clientSession, int count, char* out, void* user);
    static int OnSingleToken(const char* serial, int channel, int businessType, char* out, void* user);

    const HostOptions m_options;
    const std::string m_clientId;
    bool m_started = false;
    std::optional<int> m_session;
    std::vector<std::unique_ptr<Sink>> m_sinks; // kept to the end: a test may look at one after the free
    std::map<int, Sink*> m_sinkOfSession;
    std::atomic<int> m_tokensIssued = 0;
};

// The usual cast. The host comes last, so that the library has finished when the others go.
class HostTest : public testing::Test
{
protected:
    explicit HostTest(cameras::Description description = {}) : camera(std::move(description)) {}

    cameras::TestServers servers;
    cameras::TestCamera camera;
    Host host;
};

inline bool IsReady(const std::future<int>& result)
{
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The process's threads whose names begin so.
int ThreadCount(std::string_view name = {});

// Runs the body in a new process with the same home, which then exits in the ordinary way; its failures fail
// the test. That process runs the test from its beginning, so call this first, and from a plain TEST.
void InFreshProcess(const std::function<void()>& body);
