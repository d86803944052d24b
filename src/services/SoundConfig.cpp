#include "services/SoundConfig.h"

#include "core/Files.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Xml.h"

#include <algorithm>

namespace {
// The file is saved as it was loaded, but indented: its size would grow with the square of its depth.
bool IsShallow(pugi::xml_node document)
{
    constexpr int kDeepestNesting = 16;
    struct Walker : pugi::xml_tree_walker
    {
        bool for_each(pugi::xml_node&) override { return depth() < kDeepestNesting; }
    } walker;
    return document.traverse(walker);
}

bool HasAttribute(pugi::xml_node node, const char* name, std::string_view value)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute && attribute.value() == value;
}

pugi::xml_node FindKey(pugi::xml_node soundData, const char* user, const char* serial, const char* channel)
{
    for (const pugi::xml_node key : soundData.children("Key"))
    {
        if (HasAttribute(key, "UseName", user) && HasAttribute(key, "DevSerial", serial) &&
            HasAttribute(key, "DevChannel", channel))
            return key;
    }
    return {};
}

pugi::xml_node ChildOrNew(pugi::xml_node parent, const char* name)
{
    const pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}

pugi::xml_attribute ValueOf(pugi::xml_node key, const char* setting)
{
    pugi::xml_node node = ChildOrNew(key, setting);
    const pugi::xml_attribute value = node.attribute("value");
    return value ? value : node.append_attribute("value");
}

struct ProcessSoundConfig
{
    SoundConfig config{GetSettings()};
};
} // namespace

SoundConfig& SoundConfig::GetInstance()
{
    return WPX_Immortal<ProcessSoundConfig>().config;
}

SoundConfig::SoundConfig(const Settings& settings) : m_strPath(settings.userFolder + "\\soundconfig.xml")
{
    LOG_INFO("sound config file path:%s\n", m_strPath.c_str());
}

SoundConfig::~SoundConfig() = default;

void SoundConfig::LoadLocalSoundConfig()
{
    WPX_Guard guard(&m_lock);
    m_document = std::make_unique<pugi::xml_document>();
    if (!m_document->load_string(ReadFileToString(m_strPath).c_str(),
                                 pugi::parse_default | pugi::parse_declaration) ||
        !IsShallow(*m_document))
    {
        LOG_INFO("voice config file load failed from disk! %s", m_strPath.c_str());
        StartXmlDocument(*m_document);
    }
}

int SoundConfig::SaveLocalSoundConfig() const
{
    WPX_Guard guard(&m_lock);
    if (!m_document)
    {
        LOG_INFO("XMLNode为空，声音信息保存到磁盘失败！");
        return -1;
    }
    if (!ReplaceFileContent(m_strPath, WriteXml(*m_document, XmlLayout::Indented)))
    {
        LOG_INFO("声音信息保存到磁盘失败！");
        return -1;
    }
    return 0;
}

int SoundConfig::SetLocalSoundConfig(const DevInfoV17& device, bool soundOn, uint16_t volume)
{
    WPX_Guard guard(&m_lock);
    if (!m_document)
        return -1;

    const std::string channel = std::to_string(device.Channel);
    pugi::xml_node soundData = ChildOrNew(*m_document, "SoundData");
    pugi::xml_node key = FindKey(soundData, device.UserName.c_str(), device.Serial.c_str(), channel.c_str());
    if (!key)
    {
        key = soundData.append_child("Key");
        key.append_attribute("UseName") = device.UserName.c_str();
        key.append_attribute("DevSerial") = device.Serial.c_str();
        key.append_attribute("DevChannel") = channel.c_str();
    }
    ValueOf(key, "OpenSound") = soundOn;
    ValueOf(key, "Volume") = volume;
    return 0;
}

int SoundConfig::GetLocalSoundConfig(const char* serial, const char* channel, const char* user, char* out,
                                     int outLength) const
{
    if (!serial || !channel || !user || !out || outLength <= 0)
        return 0;

    WPX_Guard guard(&m_lock);
    const pugi::xml_node key =
        m_document ? FindKey(m_document->child("SoundData"), user, serial, channel) : pugi::xml_node();
    if (!key)
        return 0;

    Json::Value entry;
    entry["DevSerial"] = serial;
    entry["DevChannel"] = channel;
    entry["UseName"] = user;
    for (const char* setting : {"OpenSound", "Volume"})
        entry[setting] = key.child(setting).attribute("value").value();

    const std::string text = WriteJson(entry);
    const int length = static_cast<int>(text.size());
    std::copy_n(text.c_str(), std::min(length + 1, outLength), out);
    return std::min(length, outLength);
}
