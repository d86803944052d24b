#pragma once

#include "cameras/Camera.h"
#include "cameras/LinkSlot.h"
#include "corva/Upload.h"

#include <corva.h>

namespace corva {
using namespace cameras;

// What a handle stands for: the caller's callbacks, and one link or upload at a time. For any thread.
class Session
{
public:
    // Where the session's link leads, for the statistics.
    struct Peer
    {
        std::shared_ptr<Camera> camera;
        CorvaAccess access{};
        int p2pVersion = 0;
    };

    Session(int handle, CorvaMsgCallback onMessage, CorvaDataCallback onData, void* user)
        : m_handle(handle), m_onMessage(onMessage), m_onData(onData), m_user(user)
    {}

    // These return 0 or a CorvaError.
    int StartStream(const Peer& peer, Route route, const Content& content);
    int StartChannel(const Peer& peer, Route route);
    int StartPreConnection(const Peer& peer);
    LinkSlot& Slot() { return m_slot; }
    Peer GetPeer() const;

    void SetStatusCallback(CorvaP2PStatusCallback onStatus, void* user);

    int BeginUpload(const ServerAddr& server, const CloudUploadInfo& info);
    int AppendUpload(const uint8_t* data, uint32_t length);
    int FinishUpload();

private:
    // The caller's status callback, which comes after the pre-connection has started. The link shares it.
    struct StatusListener
    {
        WPX_Mutex lock;
        CorvaP2PStatusCallback callback GUARDED_BY(lock) = nullptr;
        void* user GUARDED_BY(lock) = nullptr;
    };

    // Puts a link's events into the caller's terms. It is copied into the link, which may outlive the
    // session.
    struct Translator;

    Translator TranslatorFor(Route route, Content::Kind kind = Content::Live) const;
    int Start(const Peer& peer, const std::shared_ptr<Link>& link);

    const int m_handle;
    const CorvaMsgCallback m_onMessage;
    const CorvaDataCallback m_onData;
    void* const m_user;
    const std::shared_ptr<StatusListener> m_status = std::make_shared<StatusListener>();

    mutable WPX_Mutex m_lock;
    Peer m_peer GUARDED_BY(m_lock);
    std::unique_ptr<Upload> m_upload GUARDED_BY(m_lock);

    LinkSlot m_slot;
};

int ErrorOf(const Verdict& verdict);
} // namespace corva
