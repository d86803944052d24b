#include "host/Host.h"

#include "streamformat/Frame.h"
#include "support/Folders.h"
#include "wpx/Control.h"

#include <json/writer.h>

#include <fstream>
#include <stdexcept>

namespace {
// The token callbacks cannot be unset, so they find their host here and not through their user pointer.
std::atomic<Host*> g_host = nullptr;

std::string NewClientId()
{
    static int hosts = 0;
    return "client-4be1d07c-" + std::to_string(++hosts);
}

int Checked(int result, const char* what)
{
    if (result < 0)
        throw std::runtime_error(std::string(what) + " failed with error " +
                                 std::to_string(QV_GetLastError()));
    return result;
}
} // namespace

Host::Host(HostOptions options) : m_options(options), m_clientId(NewClientId())
{
    std::filesystem::create_directories(ProfileFolder());
    g_host = this;
    QV_SetMessageHandler(&Handler, static_cast<Messages*>(this));
    if (options.tokens == TokenSource::Batches)
        QV_SetFnGetTokenCallBack(&OnTokens, nullptr);
    if (options.tokens == TokenSource::Single)
        QV_SetFnGetTkTokenCallBack(&OnSingleToken, nullptr);
    Start();
}

Host::~Host()
{
    Finish();
    QV_SetMessageHandler(nullptr, nullptr);
    g_host = nullptr;
}

void Host::Start()
{
    Checked(QV_InitLib(m_options.libraryFolder), "QV_InitLib");
    m_started = true;
    QV_InitTRVSLib();
}

void Host::Finish()
{
    if (!std::exchange(m_started, false))
        return;
    QV_FiniTRVSLib();
    EXPECT_EQ(QV_FiniLib(), 0);
    m_session.reset();
}

std::filesystem::path Host::ProfileFolder()
{
    return HomeFolder() / "OrrelinConfig";
}

int Host::NewSession()
{
    const int session = Checked(QV_AllocSession(), "QV_AllocSession");
    Sink* sink = m_sinks.emplace_back(std::make_unique<Sink>()).get();
    m_sinkOfSession[session] = sink;

    const auto onData = [](int, void* user, int type, const unsigned char* data, unsigned length) {
        static_cast<Sink*>(user)->stream.Add(type, data, length);
    };
    const auto onCover = [](int, void* user, int type, const unsigned char* data, unsigned length) {
        static_cast<Sink*>(user)->covers.Add(type, data, length);
    };
    QV_SetDataCallBack(session, onData, onCover, sink);
    return session;
}

int Host::Session()
{
    if (!m_session)
        m_session = NewSession();
    return *m_session;
}

void Host::Free(int session)
{
    EXPECT_EQ(QV_FreeSession(session), 0);
    if (m_session == session)
        m_session.reset();
}

Host::Sink& Host::SinkOf(std::optional<int> session)
{
    return *m_sinkOfSession.at(session ? *session : Session());
}

int Host::Play(const cameras::TestCamera& camera, const PlayOptions& options)
{
    return QV_Play_V17(options.session ? *options.session : Session(), options.window, ClientId(),
                       options.type, DeviceJson(camera, options.device).c_str(),
                       ServerJson(options.server).c_str(), options.range.start.c_str(),
                       options.range.stop.c_str(), options.route);
}

Message Host::PlayAndAwait(const cameras::TestCamera& camera, const PlayOptions& options)
{
    Checked(Play(camera, options), "QV_Play_V17");
    return Await(QV_MSG_PLAY_STARTED, options.session ? *options.session : Session());
}

Message Host::StopAndAwait(std::optional<int> session)
{
    const int index = session ? *session : Session();
    Checked(QV_Stop_V17(index), "QV_Stop_V17");
    return Await(QV_MSG_PLAY_STOPPED, index);
}

std::future<int> Host::PreConnect(const cameras::TestCamera& camera, int session, std::string_view device)
{
    return std::async(std::launch::async, [this, session, json = DeviceJson(camera, device)] {
        if (QV_StartPreConnection(session, ClientId(), json.c_str(), ServerJson().c_str(), nullptr) == 0)
            return 0;
        return QV_GetLastError() != 0 ? QV_GetLastError() : -1;
    });
}

void Host::FastForward(int pictures, std::optional<int> session)
{
    Packets& stream = Stream(session);
    while (pictures-- > 0)
    {
        const size_t delivered = stream.Count(QV_DATA_STREAM);
        wpx::JumpClock(streamformat::kUsualInterval);
        stream.Await(QV_DATA_STREAM, delivered + 1);
    }
}

int Host::OnTokens(const char* /*clientSession*/, int count, char* out, void* /*user*/)
{
    Json::Value answer;
    while (count-- > 0)
        answer["tokenArray"].append(g_host.load()->NextToken());
    snprintf(out, QV_TOKEN_ANSWER_SIZE, "%s", Json::FastWriter().write(answer).c_str());
    return 0;
}

int Host::OnSingleToken(const char* /*serial*/, int /*channel*/, int /*businessType*/, char* out,
                        void* /*user*/)
{
    snprintf(out, QV_TK_TOKEN_SIZE, "%s", g_host.load()->NextToken().c_str());
    return 0;
}

int ThreadCount(std::string_view name)
{
    int count = 0;
    for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::string threadName;
        std::getline(std::ifstream(thread.path() / "comm"), threadName);
        count += threadName.starts_with(name);
    }
    return count;
}

void InFreshProcess(const std::function<void()>& body)
{
    const auto run = [&] {
        body();
        // GoogleTest prints nothing in this process, but shows its standard error when it fails.
        const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int index = 0; index < result.total_part_count(); ++index)
            std::cerr << result.GetTestPartResult(index);
        exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}
