#include "cameras/Camera.h"

#include "cameras/LiveLink.h"
#include "cameras/Time.h"

#include <sslmantle.h>

#include <algorithm>

namespace cameras {
namespace {
constexpr char kEncryptedPictureMarker[] = "qorencodepicture";

std::string Md5(const std::string& text)
{
    char digest[SSL_MD5_TEXT_SIZE]{};
    ssl_md5_digest(text.data(), text.size(), digest);
    return digest;
}

std::string EncryptPicture(const std::string& picture, const std::string& key)
{
    char* encrypted = nullptr;
    size_t length = 0;
    if (ssl_aes_encrypt(key.c_str(), picture.data(), picture.size(), &encrypted, &length) != 0)
        return {};
    const std::unique_ptr<char, decltype(&ssl_free_buffer)> owner(encrypted, &ssl_free_buffer);
    return kEncryptedPictureMarker + Md5(Md5(key)) + std::string(encrypted, length);
}

std::string WithLength(const std::string& picture)
{
    const size_t total = sizeof(uint32_t) + picture.size();
    std::string answer;
    for (const int shift : {24, 16, 8, 0})
        answer += static_cast<char>(total >> shift);
    return answer + picture;
}

std::vector<Segment> WholeRecordings(const Description& description)
{
    std::vector<Segment> segments;
    for (const Recording& recording : description.recordings)
    {
        const auto start = ParseTime(recording.start);
        const auto stop = ParseTime(recording.stop);
        if (start && stop)
            segments.push_back({&recording, *start, *start, *stop});
    }
    std::ranges::sort(segments, {}, &Segment::begin);
    return segments;
}

void Append(std::vector<std::weak_ptr<Link>>& list, const std::shared_ptr<Link>& link)
{
    std::erase_if(list, [](const auto& entry) { return entry.expired(); });
    list.push_back(link);
}

template <class Predicate>
std::vector<std::shared_ptr<Link>> OpenOnes(const std::vector<std::weak_ptr<Link>>& list, Predicate wanted)
{
    std::vector<std::shared_ptr<Link>> links;
    for (const auto& entry : list)
        if (auto link = entry.lock(); link && link->IsOpen() && wanted(*link))
            links.push_back(std::move(link));
    return links;
}
} // namespace

Camera::Camera(Description description)
    : m_description(std::move(description)), m_recordings(WholeRecordings(m_description)),
      m_footage(m_description.source), m_routes(m_description.routes)
{}

Camera::~Camera() = default;

bool Camera::Has(Route route) const
{
    if (route == Route::Cloud || route == Route::Talk || route == Route::Cover)
        return true;
    WPX_Guard guard(&m_lock);
    return m_routes.contains(route == Route::PreConnected ? Route::P2P : route);
}

void Camera::SetRoutes(std::set<Route> routes)
{
    WPX_Guard guard(&m_lock);
    m_routes = std::move(routes);
}

Camera::Credentials Camera::OperationCode() const
{
    const std::string seed = m_description.serial + '#' + std::to_string(m_codeGeneration);
    return {Md5("code" + seed), Md5("key" + seed)};
}

std::vector<Segment> Camera::Recorded(Millis begin, Millis end) const
{
    std::vector<Segment> segments;
    for (Segment segment : m_recordings)
    {
        segment.begin = std::max(segment.begin, begin);
        segment.end = std::min(segment.end, end);
        if (segment.begin < segment.end)
            segments.push_back(segment);
    }
    return segments;
}

Opening Camera::OpenStream(Route route, const Content& content, Sink sink)
{
    const auto plan = m_arrangements.TakePlan(route);
    Opening opening = content.kind == Content::Live
                          ? OpenLive(route, std::move(sink), plan.faults)
                          : OpenRecorded(route, content, std::move(sink), plan.faults);
    if (opening.link)
        Enrol(opening.link, plan.silent);
    return opening;
}

Opening Camera::OpenLive(Route route, Sink sink, StreamFaults faults)
{
    const auto link =
        std::make_shared<LiveLink>(route, std::move(sink), m_description, faults, m_arrangements.Lag(route));
    if (!link->Watch(m_footage))
        return {.refusal = Refusal::NoVideo};
    return {link};
}

Opening Camera::OpenRecorded(Route route, const Content& content, Sink sink, StreamFaults faults)
{
    const auto begin = ParseTime(content.begin);
    const auto end = ParseTime(content.end);
    if (!begin || !end)
        return {.refusal = Refusal::BadRequest};
    auto segments = Recorded(*begin, *end);
    if (segments.empty())
        return {.refusal = Refusal::NoRecording};
    if (!m_footage.IsAvailable())
        return {.refusal = Refusal::NoVideo};
    const double pace = content.kind == Content::Download ? 0 : m_description.playbackPace;
    return {std::make_shared<PlaybackLink>(route, std::move(sink), shared_from_this(), faults,
                                           std::move(segments), pace)};
}

std::shared_ptr<Link> Camera::OpenChannel(Route route, Sink sink)
{
    auto link = std::make_shared<Link>(route, std::move(sink));
    Enrol(link, m_arrangements.TakePlan(route).silent);
    return link;
}

void Camera::Enrol(const std::shared_ptr<Link>& link, bool silent)
{
    if (silent)
        link->Silence();
    WPX_Guard guard(&m_lock);
    Append(m_links, link);
}

std::vector<std::shared_ptr<Link>> Camera::Links(Route route) const
{
    WPX_Guard guard(&m_lock);
    const LinkList links = m_links;
    guard.Release();
    return OpenOnes(links, [&](const Link& link) { return link.GetRoute() == route; });
}

int Camera::Echo(Link& link, Bytes audio)
{
    const int error = Admit(Call::TalkAudio, {{"length", audio.size()}});
    if (error == 0)
        link.Post({Event::Data, audio});
    return error;
}

void Camera::PostCover(Link& link)
{
    const auto make = [self = shared_from_this()](streamformat::Input& input) {
        const std::string picture = self->m_footage.Jpeg(input);
        return picture.empty() ? picture : WithLength(picture);
    };
    link.PostFile(make, /*withEnd=*/false);
}

void Camera::PostCloudPicture(Link& link)
{
    const auto make = [self = shared_from_this()](streamformat::Input& input) {
        const std::string picture = self->m_footage.Jpeg(input);
        const std::string& key = self->m_description.key;
        return picture.empty() || key.empty() ? picture : EncryptPicture(picture, key);
    };
    link.PostFile(make, /*withEnd=*/true);
}

std::shared_ptr<Link> Camera::OpenPreConnection(Sink sink)
{
    auto link = std::make_shared<Link>(Route::PreConnected, std::move(sink));
    WPX_Guard guard(&m_lock);
    Append(m_preConnections, link);
    return link;
}

std::vector<std::shared_ptr<Link>> Camera::PreConnections() const
{
    WPX_Guard guard(&m_lock);
    const LinkList links = m_preConnections;
    guard.Release();
    return OpenOnes(links, [](const Link& link) { return !link.IsCut(); });
}
} // namespace cameras
