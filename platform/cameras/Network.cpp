/*
 * Keeps the cameras by serial, the server settings and the clients' settings behind one lock. The
 * constructor fills the first two from the configuration. Lookups return shared pointers or
 * copies, so callers go on working with them after the lock is released.
 */
#include "cameras/Network.h"

#include "cameras/Configuration.h"

#include <dlfcn.h>

#include <filesystem>

namespace cameras {
namespace {
std::string OwnFolder()
{
    // dladdr names the loaded library that contains this very function, whatever the host's
    // working directory is. That name can be relative, hence the call to absolute below.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &self) == 0)
        return ".";
    std::error_code ignored;
    return std::filesystem::absolute(self.dli_fname, ignored).parent_path();
}
} // namespace

Network::Network()
{
    Configuration configuration = ReadConfiguration(OwnFolder());
    // The configured state is kept apart from m_servers, so that ResetServers can return to it
    // after any SetServers.
    m_initialServers.uploadFolder = configuration.uploads;
    m_servers = m_initialServers;
    for (Description& description : configuration.cameras)
        Add(std::make_shared<Camera>(std::move(description)));
}

Network& Network::Get()
{
    return WPX_Immortal<Network>();
}

void Network::Add(const std::shared_ptr<Camera>& camera)
{
    WPX_Guard guard(&m_lock);
    // A camera with a serial that is already present replaces the earlier one.
    m_cameras[camera->Describe().serial] = camera;
}

void Network::Remove(const std::shared_ptr<Camera>& camera)
{
    WPX_Guard guard(&m_lock);
    // Compares the objects, so a camera that has since been replaced under its serial does not
    // take its successor out. Find takes m_lock again under this guard, so the mutex has to admit
    // the thread that already holds it.
    if (Find(camera->Describe().serial) == camera)
        m_cameras.erase(camera->Describe().serial);
}

std::shared_ptr<Camera> Network::Find(const std::string& serial) const
{
    WPX_Guard guard(&m_lock);
    const auto found = m_cameras.find(serial);
    return found == m_cameras.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<Camera>> Network::All() const
{
    std::vector<std::shared_ptr<Camera>> cameras;
    WPX_Guard guard(&m_lock);
    for (const auto& [serial, camera] : m_cameras)
        cameras.push_back(camera);
    return cameras;
}

std::shared_ptr<Camera> Network::FindIssuer(const std::string& operationCode) const
{
    for (const auto& camera : All())
        if (camera->OperationCode().code == operationCode)
            return camera;
    return nullptr;
}

void Network::Settle() const
{
    // Runs over the copy that All makes, so m_lock is free while threads are being joined.
    for (const auto& camera : All())
        camera->Source().Settle();
}

Network::Servers Network::GetServers() const
{
    WPX_Guard guard(&m_lock);
    return m_servers;
}

void Network::SetServers(Servers servers)
{
    WPX_Guard guard(&m_lock);
    m_servers = std::move(servers);
}

void Network::ResetServers()
{
    m_journal->Clear();
    WPX_Guard guard(&m_lock);
    m_servers = m_initialServers;
}

void Network::Remember(const Argument& setting)
{
    WPX_Guard guard(&m_lock);
    m_settings[setting.name] = setting.text;
}

std::string Network::Setting(const std::string& name) const
{
    WPX_Guard guard(&m_lock);
    const auto found = m_settings.find(name);
    // A setting that was never remembered reads the same as one remembered as empty.
    return found == m_settings.end() ? std::string() : found->second;
}
} // namespace cameras
