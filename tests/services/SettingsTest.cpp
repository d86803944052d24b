// config.xml, the sound settings in the folder that it chooses, and the switch table.
#include "services/Settings.h"
#include "services/SoundConfig.h"
#include "services/SwitchConfigMgr.h"
#include "support/Folders.h"

#include <gmock/gmock.h>

namespace {
Settings SettingsOf(std::string_view config)
{
    const auto path = MakeTempFolder() / "config.xml";
    WriteFile(path, config);
    return ReadSettings(path);
}

std::string SoundOf(const SoundConfig& sound, const char* channel, int room = 200)
{
    std::string out(201, '#');
    const int length = sound.GetLocalSoundConfig("DOOR", channel, "<alice>", out.data(), room);
    EXPECT_EQ(out[length], length == 0 || length == room ? '#' : '\0');
    return out.substr(0, length);
}

TEST(Settings, TheRegionChoosesTheFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version='1.0'?><ConfigInfo><Local>china</Local></ConfigInfo>", "OrrelinConfig"},
        {"<ConfigInfo><Local>China</Local></ConfigInfo>", "MarvessaConfig"},
        {"<ConfigInfo><Local> china</Local></ConfigInfo>", "MarvessaConfig"},
        {"<ConfigInfo><Local/></ConfigInfo>", "OrrelinConfig"},
        {"<ConfigInfo><Local>europe</Local>", "OrrelinConfig"},
    };
    for (const auto& [config, folder] : cases)
        EXPECT_EQ(WPX_NativePath(SettingsOf(config).userFolder), HomeFolder() / folder) << config;
    EXPECT_EQ(WPX_NativePath(ReadSettings("no such file").userFolder), HomeFolder() / "OrrelinConfig");
}

TEST(Settings, EachPasswordSettingIsOptional)
{
    const Settings some = SettingsOf(
        "<ConfigInfo><FactoryPassword>1</FactoryPassword><DefaultDeviceUser>2</DefaultDeviceUser></ConfigInfo>");
    EXPECT_THAT(some, testing::FieldsAre(testing::_, Settings().defaultPasswordMarker, "2", "1"));
    const Settings other =
        SettingsOf("<ConfigInfo><DefaultPasswordMarker>3</DefaultPasswordMarker></ConfigInfo>");
    EXPECT_THAT(other, testing::FieldsAre(testing::_, "3", "admin", "80716"));
}

TEST(SoundSettings, ADeeplyNestedFileCountsAsDamagedInsteadOfSwelling)
{
    const Settings settings{.userFolder = MakeTempFolder()};
    const std::string path = settings.userFolder + "/soundconfig.xml";
    std::string nested;
    for (int depth = 0; depth < 1000; ++depth)
        nested = "<a>" + nested + "</a>";
    WriteFile(path, nested);

    SoundConfig sound(settings);
    sound.LoadLocalSoundConfig();
    EXPECT_EQ(sound.SaveLocalSoundConfig(), 0);
    EXPECT_LT(ReadFile(path).size(), nested.size());
}

TEST(SoundSettings, TheLastChoiceForEachChannelSurvivesARestart)
{
    const Settings settings{.userFolder = MakeTempFolder()};
    DevInfoV17 device{.Channel = 1, .Serial = "DOOR", .UserName = "<alice>"};
    {
        SoundConfig sound(settings);
        EXPECT_EQ(sound.SetLocalSoundConfig(device, true, 1), -1) << "nothing is loaded yet";
        WriteFile(settings.userFolder + "/soundconfig.xml", "<SoundData><Key");
        sound.LoadLocalSoundConfig();
        sound.SetLocalSoundConfig(device, false, 7);
        sound.SetLocalSoundConfig(device, true, 65535);
        device.Channel = 2;
        sound.SetLocalSoundConfig(device, false, 0);
        EXPECT_EQ(sound.SaveLocalSoundConfig(), 0);
    }
    EXPECT_THAT(ReadFile(settings.userFolder + "/soundconfig.xml"),
                testing::StartsWith(R"(<?xml version="1.0" encoding="utf-8"?>)"));

    SoundConfig sound(settings);
    sound.LoadLocalSoundConfig();
    const std::string first =
        R"({"DevChannel":"1","DevSerial":"DOOR","OpenSound":"true","UseName":"<alice>","Volume":"65535"})"
        "\n";
    EXPECT_EQ(SoundOf(sound, "1"), first);
    EXPECT_EQ(SoundOf(sound, "1", static_cast<int>(first.size())), first);
    EXPECT_EQ(SoundOf(sound, "1", 5), first.substr(0, 5));
    EXPECT_THAT(SoundOf(sound, "2"), testing::HasSubstr(R"("OpenSound":"false")"));
    EXPECT_EQ(SoundOf(sound, "01"), "");

    std::filesystem::remove_all(settings.userFolder);
    EXPECT_EQ(sound.SaveLocalSoundConfig(), -1);
}

TEST(SwitchTable, HasEverySwitchOff)
{
    for (const int type : {-1, 1, 2, 3, 4})
        EXPECT_EQ(SwitchConfigMgr::GetInstance().GetSwitchConfig(static_cast<SwitchConfigType>(type)), 0);
}
} // namespace
