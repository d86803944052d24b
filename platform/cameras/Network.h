#pragma once

#include "cameras/Camera.h"

#include <natprobe.h>

namespace cameras {
// The process's one set of cameras, and the servers that stand between them and the clients. It is read from
// the cameras.json beside this library when it is first used. For any thread.
class PLATFORM_API Network
{
public:
    struct Servers
    {
        std::string uploadFolder;
        int clientNatType = STUN_NAT_FULL_CONE;
        std::string clientAddress = "203.0.113.7";
    };

    Network();
    static Network& Get();

    void Add(const std::shared_ptr<Camera>& camera);
    void Remove(const std::shared_ptr<Camera>& camera);
    // Both are null when there is none.
    std::shared_ptr<Camera> Find(const std::string& serial) const;
    std::shared_ptr<Camera> FindIssuer(const std::string& operationCode) const;
    // Joins the threads of the live feeds that nobody watches any more.
    void Settle() const;

    // Of the requests that concern no camera.
    const std::shared_ptr<Journal>& Requests() const { return m_journal; }
    Servers GetServers() const;
    void SetServers(Servers servers);
    void ResetServers();

    // What the clients are configured with. Nothing travels, so none of it has an effect.
    void Remember(const Argument& setting);
    std::string Setting(const std::string& name) const;

private:
    std::vector<std::shared_ptr<Camera>> All() const;

    const std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();

    mutable WPX_Mutex m_lock;
    std::map<std::string, std::shared_ptr<Camera>> m_cameras GUARDED_BY(m_lock);
    Servers m_initialServers GUARDED_BY(m_lock);
    Servers m_servers GUARDED_BY(m_lock);
    std::map<std::string, std::string> m_settings GUARDED_BY(m_lock);
};
} // namespace cameras
