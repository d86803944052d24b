#include "cameras/Control.h"

#include "cameras/Network.h"

#include <thread>

namespace cameras {
namespace {
static_assert(std::chrono::seconds(TestCamera::kFormatSeconds) == Equipment::kFormatDuration);

// In real time, because the test may be jumping the runtime's clock meanwhile.
template <class Predicate>
bool Eventually(Predicate holds)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!holds())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Description WithSerial(Description description)
{
    constexpr int kFirstNumber = 10001;
    static std::atomic<int> number = kFirstNumber;
    if (description.serial.empty())
        description.serial = "TEST" + std::to_string(number++);
    return description;
}
} // namespace

TestPeer::TestPeer(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}

TestPeer::~TestPeer() = default;

void TestPeer::FailNext(Target target, int error, int times)
{
    m_journal->Fail(target, error, times);
}

void TestPeer::Heal(Target target)
{
    m_journal->Heal(target);
}

void TestPeer::OnRequest(Target target, std::function<void()> hook)
{
    m_journal->SetHook(target, std::move(hook));
}

std::vector<Request> TestPeer::Requests(Target target) const
{
    return m_journal->Requests(target);
}

int TestPeer::Count(Target target) const
{
    return m_journal->Count(target);
}

Request TestPeer::Last(Target target) const
{
    const auto requests = Requests(target);
    return requests.empty() ? Request{target} : requests.back();
}

bool TestPeer::Await(Target target, int count) const
{
    return Eventually([&] { return Count(target) >= count; });
}

TestCamera::TestCamera(Description description)
    : TestCamera(std::make_shared<Camera>(WithSerial(std::move(description))))
{}

TestCamera::TestCamera(std::shared_ptr<Camera> camera)
    : TestPeer(camera->Requests()), m_camera(std::move(camera))
{
    Network::Get().Add(m_camera);
}

TestCamera::~TestCamera()
{
    Network::Get().Remove(m_camera);
    // Links may outlive this object, and the hooks' captures do not.
    m_journal->Clear();
}

const std::string& TestCamera::Serial() const
{
    return m_camera->Describe().serial;
}

const std::string& TestCamera::Key() const
{
    return m_camera->Describe().key;
}

void TestCamera::Heal(Target target)
{
    TestPeer::Heal(target);
    if (const Route* route = std::get_if<Route>(&target))
        m_camera->Arranged().Forget(*route);
}

std::vector<Route> TestCamera::Attempts() const
{
    return m_journal->StreamRoutes();
}

int TestCamera::Links(Route route) const
{
    return static_cast<int>(m_camera->Links(route).size());
}

bool TestCamera::AwaitLinks(Route route, int count) const
{
    return Eventually([&] { return Links(route) == count; });
}

bool TestCamera::IsPreConnected() const
{
    return !m_camera->PreConnections().empty();
}

void TestCamera::SetRoutes(std::set<Route> routes)
{
    m_camera->SetRoutes(std::move(routes));
}

void TestCamera::Cut(Route route)
{
    if (route == Route::P2P)
        Cut(Route::PreConnected);
    if (route == Route::PreConnected)
        for (const auto& link : m_camera->PreConnections())
            link->Cut();
    for (const auto& link : m_camera->Links(route))
        link->Cut();
}

void TestCamera::Silence(Route route)
{
    for (const auto& link : m_camera->Links(route))
        link->Silence();
}

void TestCamera::SilenceNext(Route route, After moment, int times)
{
    m_camera->Arranged().Queue(route, {moment == After::Open, {.silentAfterHeader = true}}, times);
}

void TestCamera::SetLag(Route route, int frames)
{
    m_camera->Arranged().SetLag(route, frames);
}

void TestCamera::SetProxyCosts(const ProxyCosts& costs)
{
    m_camera->Arranged().SetProxyCosts(costs);
}

void TestCamera::CutNextAfter(Route route, int frames)
{
    m_camera->Arranged().Queue(route, {.faults = {.picturesBeforeCut = frames}}, 1);
}

void TestCamera::DamageNextAfter(Route route, int frames)
{
    m_camera->Arranged().Queue(route, {.faults = {.picturesBeforeDamage = frames}}, 1);
}

void TestCamera::IgnoreNextSeek()
{
    m_camera->Arranged().IgnoreNextSeek();
}

void TestCamera::Inject(Route route, uint32_t dataType, std::string_view data)
{
    for (const auto& link : m_camera->Links(route))
        link->Inject({Event::Packet, BytesOf(data), dataType});
}

void TestCamera::Notify(Route route, uint32_t message, uint32_t error)
{
    const bool isStatus = route == Route::PreConnected && message == 0;
    for (const auto& link : isStatus ? m_camera->PreConnections() : m_camera->Links(route))
        link->Inject({.kind = Event::Message, .type = message, .error = error});
}

void TestCamera::NotifyStage(Route route, uint32_t step)
{
    for (const auto& link : m_camera->Links(route))
        link->Inject({.kind = Event::Stage, .type = step});
}

void TestCamera::ExpireCode()
{
    m_camera->ExpireCode();
}

std::string TestCamera::OperationCode() const
{
    return m_camera->OperationCode().code;
}

void TestCamera::SetDiskState(int state)
{
    m_camera->Equipped().PinDiskState(state);
}

void TestCamera::RemoveDisk()
{
    m_camera->Equipped().RemoveDisk();
}

std::map<uint32_t, uint32_t> TestCamera::Lights() const
{
    return m_camera->Equipped().Lights();
}

void TestCamera::SetLights(const std::map<uint32_t, uint32_t>& lights)
{
    m_camera->Equipped().SetLights(lights);
}

std::string TestCamera::Picture() const
{
    streamformat::Input input;
    return m_camera->Source().Jpeg(input);
}

TestServers::TestServers() : TestPeer(Network::Get().Requests())
{
    Network::Get().ResetServers();
}

TestServers::~TestServers()
{
    Network::Get().ResetServers();
}

void TestServers::SetUploadFolder(const std::string& folder)
{
    auto servers = Network::Get().GetServers();
    servers.uploadFolder = folder;
    Network::Get().SetServers(servers);
}

void TestServers::SetClientNat(int natType, const std::string& publicAddress)
{
    Network::Get().SetServers({Network::Get().GetServers().uploadFolder, natType, publicAddress});
}

std::string TestServers::Setting(const std::string& name)
{
    return Network::Get().Setting(name);
}
} // namespace cameras
