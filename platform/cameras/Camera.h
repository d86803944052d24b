#pragma once

#include "cameras/Arrangements.h"
#include "cameras/Equipment.h"
#include "cameras/Footage.h"
#include "cameras/Journal.h"
#include "cameras/PlaybackLink.h"

namespace cameras {
// What a stream is to show.
struct Content
{
    enum Kind
    {
        Live,
        Playback,
        Download
    };

    Kind kind = Live;
    std::string begin;
    std::string end;

    Arguments Describe() const
    {
        return {{"kind", kind == Live       ? "live"
                         : kind == Playback ? "playback"
                                            : "download"},
                {"begin", begin},
                {"end", end}};
    }
};

// A link that has yet to be started, or why there is none.
struct Opening
{
    std::shared_ptr<Link> link;
    Refusal refusal = Refusal::None;
};

// One simulated camera, as the four clients see it. For any thread; none of its locks is held while a link
// calls its sink.
class PLATFORM_API Camera : public std::enable_shared_from_this<Camera>
{
public:
    struct Credentials
    {
        std::string code;
        std::string key;
    };

    explicit Camera(Description description);
    ~Camera();

    const Description& Describe() const { return m_description; }
    const std::shared_ptr<Journal>& Requests() const { return m_journal; }
    int Admit(Target target, const Arguments& arguments = {}) { return m_journal->Admit(target, arguments); }
    Equipment& Equipped() { return m_equipment; }
    Arrangements& Arranged() { return m_arrangements; }
    Footage& Source() { return m_footage; }

    bool Has(Route route) const;
    void SetRoutes(std::set<Route> routes);

    Credentials OperationCode() const;
    void ExpireCode() { ++m_codeGeneration; }

    // The pieces of the recordings that lie in the range, oldest first.
    std::vector<Segment> Recorded(Millis begin, Millis end) const;
    // What a search calls the recording; cloud storage takes it as a file id.
    std::string FileName(const Recording& recording) const
    {
        return m_description.serial + '_' + recording.start;
    }

    Opening OpenStream(Route route, const Content& content, Sink sink);
    // A link that says only what is posted to it.
    std::shared_ptr<Link> OpenChannel(Route route, Sink sink);
    std::vector<std::shared_ptr<Link>> Links(Route route) const;

    // In a talk the camera sends back what it hears. 0, or the error that a test has asked for.
    int Echo(Link& link, Bytes audio);
    // Posts the camera's picture: with its length before it, or as the file that cloud storage holds.
    void PostCover(Link& link);
    void PostCloudPicture(Link& link);

    std::shared_ptr<Link> OpenPreConnection(Sink sink);
    // Those that stand.
    std::vector<std::shared_ptr<Link>> PreConnections() const;
    // The number of hole punchings under way.
    std::atomic<int>& Punching() { return m_punching; }

private:
    using LinkList = std::vector<std::weak_ptr<Link>>;

    Opening OpenLive(Route route, Sink sink, StreamFaults faults);
    Opening OpenRecorded(Route route, const Content& content, Sink sink, StreamFaults faults);
    void Enrol(const std::shared_ptr<Link>& link, bool silent);

    const Description m_description;
    const std::vector<Segment> m_recordings;
    const std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
    Equipment m_equipment;
    Arrangements m_arrangements;
    Footage m_footage;
    std::atomic<int> m_codeGeneration = 0;
    std::atomic<int> m_punching = 0;

    mutable WPX_Mutex m_lock;
    std::set<Route> m_routes GUARDED_BY(m_lock);
    LinkList m_links GUARDED_BY(m_lock);
    LinkList m_preConnections GUARDED_BY(m_lock);
};
} // namespace cameras
