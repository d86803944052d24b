// Gives the input to every reader of XML: as the key store, the sound settings and the settings file, as the
// host's server list, and as a device's disk status. The answers that are read as they arrive are in
// HttpFuzzer.cpp.
#include "devconfig/KestraMessage.h"
#include "params/XmlServerInfo.h"
#include "services/LocalConfig_V17.h"
#include "services/SoundConfig.h"
#include "support/Folders.h"
#include "support/Target.h"

namespace {
// The seeds name them too.
constexpr const char* kSerial = "SERIAL";
constexpr const char* kUser = "alice";

void ReadKeyStore(const Settings& settings, const std::string& content)
{
    WriteFile(HomeFolder() / "localconfigV17.xml", content);
    CLocalConfig_V17 store(settings);
    store.SetSaveSwitch(false); // a save waits for the disk
    store.GetLocalConfig();
    std::string key;
    store.permanentKeyDispose(kSerial, "digest", key, kUser);
    std::string password;
    store.GetLocalPwd_V16(kSerial, kUser, password);
    store.HandleUserInfo(kUser, /*isSave=*/false, /*set=*/true);

    KeyTables tables;
    if (tables.MergeConfigXml(content))
        Require(KeyTables().MergeConfigXml(tables.FormatConfigXml()), "a store that was saved can be loaded");
}

void ReadSoundSettings(const Settings& settings, const std::string& content)
{
    WriteFile(HomeFolder() / "soundconfig.xml", content);
    SoundConfig sound(settings);
    sound.LoadLocalSoundConfig();
    constexpr size_t kRoom = 100;
    char entry[kRoom];
    sound.GetLocalSoundConfig(kSerial, "1", kUser, entry, sizeof(entry));

    DevInfoV17 device;
    device.Serial = kSerial;
    device.Channel = 1;
    device.UserName = kUser;
    sound.SetLocalSoundConfig(device, /*soundOn=*/true, /*volume=*/1);
    Require(sound.GetLocalSoundConfig(kSerial, "1", kUser, entry, sizeof(entry)) > 0, "a setting is kept");
}
} // namespace

void SetUp() {}

void Fuzz(const std::string& input)
{
    const Settings settings{.userFolder = HomeFolder()};
    ReadKeyStore(settings, input);
    ReadSoundSettings(settings, input);
    ReadSettings(HomeFolder() / "soundconfig.xml");
    std::filesystem::remove(HomeFolder() / "localconfigV17.xml");
    std::filesystem::remove(HomeFolder() / "soundconfig.xml");

    XmlServerLists servers;
    ParseXmlServerLists(input.c_str(), servers);
    for (const int disk : {0, 2})
        ReadDiskStatus(input, disk);
}
