#include "services/KeyTables.h"

#include "core/Log.h"
#include "core/Xml.h"

namespace {
// A "dev" or "devV16" element, without what follows its type.
pugi::xml_node AppendRecord(pugi::xml_node parent, const char* element, const std::string& key,
                            const DevKeyRecord& record)
{
    pugi::xml_node node = parent.append_child(element);
    node.append_attribute("Serial") = key.c_str();
    if (record.SerialType != DevKeyRecord::kPlainSerial)
        node.append_attribute("SerialType") = record.SerialType;
    return node;
}

DevKeyRecord ReadRecord(pugi::xml_node node, const char* secretAttribute)
{
    return {node.attribute(secretAttribute).value(), node.attribute("SerialType").as_int(),
            node.attribute("Name").value()};
}

std::map<std::string, std::string> ReadHistory(pugi::xml_node device)
{
    std::map<std::string, std::string> history;
    for (const pugi::xml_node key : device.children("Key"))
    {
        if (key.attribute("id") && *key.child_value())
            history[key.attribute("id").value()] = key.child_value();
    }
    return history;
}
} // namespace

std::string KeyTables::FormatConfigXml() const
{
    const auto saves = [this](const DevKeyRecord& record) {
        const auto choice = m_mapUserInfo.find(record.Name);
        return choice == m_mapUserInfo.end() || choice->second;
    };

    pugi::xml_document document;
    StartXmlDocument(document);
    pugi::xml_node root = document.append_child("UserData");

    const pugi::xml_node devices = root.append_child("DevInfo");
    for (const auto& [key, record] : m_mapDevKey)
    {
        if (!saves(record))
            continue;
        pugi::xml_node device = AppendRecord(devices, "dev", key, record);
        device.append_attribute("Name") = record.Name.c_str();
        const auto history = m_mapDevKeyHistory.find(key);
        if (history == m_mapDevKeyHistory.end())
            continue;
        for (const auto& [id, secret] : history->second)
        {
            pugi::xml_node entry = device.append_child("Key");
            entry.append_attribute("id") = id.c_str();
            entry.text() = secret.c_str();
        }
    }

    const pugi::xml_node olderDevices = root.append_child("DevInfoV16");
    for (const auto& [key, record] : m_mapDevPwdV16)
    {
        if (!saves(record))
            continue;
        pugi::xml_node device = AppendRecord(olderDevices, "devV16", key, record);
        device.append_attribute("DevPwd") = record.Secret.c_str();
        device.append_attribute("Name") = record.Name.c_str();
    }

    pugi::xml_node users = root.append_child("UserInfo");
    for (const auto& [name, isSave] : m_mapUserInfo)
    {
        pugi::xml_node user = users.append_child("user");
        user.append_attribute("Name") = name.c_str();
        user.append_attribute("IsSave") = isSave;
    }
    return WriteXml(document);
}

bool KeyTables::MergeConfigXml(const std::string& xml)
{
    // Line breaks inside a secret's Base64 text are kept as they are.
    pugi::xml_document document;
    if (!document.load_string(xml.c_str(), pugi::parse_default & ~pugi::parse_wconv_attribute))
        return false;

    // Older files have the three tables at the top level.
    const pugi::xml_node root = document.child("UserData") ? document.child("UserData") : document.root();
    const pugi::xml_node devices = root.child("DevInfo");
    const pugi::xml_node olderDevices = root.child("DevInfoV16");
    const pugi::xml_node users = root.child("UserInfo");
    if (!devices && !olderDevices && !users)
        LOG_INFO("xChildNode xChildNodeV16 xChildNodeUser isEmpty");

    for (const pugi::xml_node device : devices.children("dev"))
    {
        if (!device.attribute("Serial") || !device.attribute("Name"))
            continue;
        const std::string key = device.attribute("Serial").value();
        m_mapDevKey[key] = ReadRecord(device, "PermanentKey");
        m_mapDevKeyHistory[key] = ReadHistory(device);
    }
    for (const pugi::xml_node device : olderDevices.children("devV16"))
    {
        if (device.attribute("Serial") && device.attribute("DevPwd") && device.attribute("Name"))
            m_mapDevPwdV16[device.attribute("Serial").value()] = ReadRecord(device, "DevPwd");
    }
    for (const pugi::xml_node user : users.children("user"))
    {
        if (user.attribute("Name") && user.attribute("IsSave"))
            m_mapUserInfo[user.attribute("Name").value()] =
                std::string_view(user.attribute("IsSave").value()) == "true";
    }
    return true;
}
