#include "host/Descriptions.h"

#include <json/json.h>
#include <sslmantle.h>

#include <stdexcept>

namespace {
std::string Changed(Json::Value description, std::string_view changes)
{
    const Json::Value members = JsonOf(changes);
    for (const std::string& name : members.getMemberNames())
    {
        if (members[name].isNull())
            description.removeMember(name);
        else
            description[name] = members[name];
    }
    return Json::FastWriter().write(description);
}

void AddIdentity(Json::Value& description, const cameras::TestCamera& camera)
{
    description["Serial"] = camera.Serial();
    description["Channel"] = 1;
    description["UserName"] = kUserName;
    if (camera.Key().empty())
        return;
    description["PermanentKey"] = camera.Key();
    description["PermanentKeyMd5"] = KeyMd5(camera.Key());
}
} // namespace

Json::Value JsonOf(std::string_view text)
{
    Json::Value value;
    if (!Json::Reader().parse(std::string(text), value))
        throw std::runtime_error("Not JSON: " + std::string(text));
    return value;
}

std::string KeyMd5(std::string_view key)
{
    char first[SSL_MD5_TEXT_SIZE];
    char second[SSL_MD5_TEXT_SIZE];
    ssl_md5_digest(key.data(), key.size(), first);
    ssl_md5_digest(first, sizeof(first) - 1, second);
    return second;
}

std::string Credentials(const std::string& user, const std::string& password)
{
    const std::string plain = user + ':' + password;
    char* text = nullptr;
    size_t length = 0;
    ssl_base64_encodeEx(plain.data(), plain.size(), &text, &length);
    std::string credentials(text, length);
    ssl_free_buffer(text);
    return credentials;
}

std::string DeviceJson(const cameras::TestCamera& camera, std::string_view changes)
{
    Json::Value device = JsonOf(R"({"InnerIP": "192.168.1.64", "InnerCmdPort": 9010, "InnerStreamPort": 9020,
        "InternetIP": "198.51.100.64", "InternetCmdPort": 19010, "InternetStreamPort": 19020, "devNATType": 3})");
    AddIdentity(device, camera);
    device["IsEncrypt"] = !camera.Key().empty();
    return Changed(device, changes);
}

std::string ServerJson(std::string_view changes)
{
    return Changed(JsonOf(R"({"vtmIP": "192.0.2.10", "vtmPort": 8554, "casIP": "192.0.2.20", "casPort": 6500,
        "stunIP": "192.0.2.30", "stunPort": 6002, "userid": "user-7f3a91"})"),
                   changes);
}

std::string CloudServerJson(std::string_view changes)
{
    return Changed(JsonOf(R"({"CloudServerIp": "192.0.2.40", "CloudServerPort": 32723})"), changes);
}

std::string CloudFileJson(const cameras::TestCamera& camera, const cameras::Recording& range,
                          std::string_view changes)
{
    Json::Value file =
        JsonOf(R"({"Session": "cloud-session-5c1e", "Ticket": "cloud-ticket-88d0", "FileType": 1})");
    AddIdentity(file, camera);
    file["CameraId"] = camera.Serial() + "_1";
    file["FileId"] = camera.Serial() + "_1_" + range.start;
    file["BeginTime"] = range.start;
    file["EndTime"] = range.stop;
    return Changed(file, changes);
}
