#pragma once

#include "params/DevInfoV17.h"
#include "services/Settings.h"

#include <wpx.h>

#include <cstdint>
#include <memory>
#include <string>

namespace pugi {
class xml_document;
}

// Remembers for each account, device and channel whether the sound was on, and how loud. The file is read
// when the library starts and written when it finishes. Any thread may use it.
class SoundConfig
{
public:
    static SoundConfig& GetInstance();

    explicit SoundConfig(const Settings& settings);
    ~SoundConfig();

    void LoadLocalSoundConfig();

    // 0, or -1 when nothing was loaded or the file cannot be replaced.
    int SaveLocalSoundConfig() const;

    // 0, or -1 before the first load.
    int SetLocalSoundConfig(const DevInfoV17& device, bool soundOn, uint16_t volume);

    // Writes the entry as JSON and returns the bytes written, not counting the NUL; a text that does not
    // fit is cut and gets none. 0 when an argument is missing or no entry matches.
    int GetLocalSoundConfig(const char* serial, const char* channel, const char* user, char* out,
                            int outLength) const;

private:
    const std::string m_strPath;

    mutable WPX_Mutex m_lock;
    std::unique_ptr<pugi::xml_document> m_document GUARDED_BY(m_lock);
};
