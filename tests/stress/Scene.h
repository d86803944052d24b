#pragma once

#include "cameras/Control.h"
#include "support/OlderDevice.h"

#include <deque>
#include <filesystem>

// What surrounds the library for one round: cameras, servers and files. Any thread may use it.
class Scene
{
public:
    // The folder holds the files of a whole run, and has been through Prepare.
    explicit Scene(std::filesystem::path folder);
    static void Prepare(const std::filesystem::path& folder);

    cameras::TestCamera& AnyCamera();
    // A part of what every camera has recorded, of this many seconds at least.
    static cameras::Recording AnyRange(int seconds = 1);

    // One of a few paths, so that the folder stays small and several writers meet in one file.
    std::string AnyOutputFile() const;
    std::string AnyVideoFile() const;

    const OlderDevice& Older() const { return m_older; }
    // Its server sends a file whole, or in part, or stalls.
    std::string DownloadUrl() const { return m_files.Url("/file"); }

    // Cuts or stalls a route, or has a request refused.
    void Disturb();

private:
    const std::filesystem::path m_folder;
    cameras::TestServers m_servers;
    std::deque<cameras::TestCamera> m_cameras;
    OlderDevice m_older;
    ScriptedServer m_files;
};
