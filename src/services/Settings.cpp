#include "services/Settings.h"

#include "core/Files.h"
#include "core/Log.h"

#include <pugixml.hpp>
#include <system.h>
#include <wpx.h>

namespace {
void ReadSetting(pugi::xml_node config, const char* name, std::string& setting)
{
    if (const char* text = config.child_value(name); *text)
        setting = text;
}

struct ProcessSettings
{
    const Settings settings = ReadSettings(GetOwnLibraryFolder().value_or(".") + "\\config.xml");
};
} // namespace

const Settings& GetSettings()
{
    return WPX_Immortal<ProcessSettings>().settings;
}

Settings ReadSettings(const std::string& configPath)
{
    pugi::xml_document document;
    if (!document.load_string(ReadFileToString(configPath).c_str()))
    {
        LOG_INFO("no config file exist");
        document.reset();
    }
    const pugi::xml_node config = document.child("ConfigInfo");

    std::string region = "china";
    ReadSetting(config, "Local", region);

    Settings settings;
    settings.userFolder = GetEnvironmentVariableA("USERPROFILE").value_or("C:\\Program Data") +
                          (region == "china" ? "\\OrrelinConfig" : "\\MarvessaConfig");
    ReadSetting(config, "DefaultPasswordMarker", settings.defaultPasswordMarker);
    ReadSetting(config, "DefaultDeviceUser", settings.defaultDeviceUser);
    ReadSetting(config, "FactoryPassword", settings.factoryPassword);
    return settings;
}
