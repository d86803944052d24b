// The machine id stands in for the disk's serial. It is never handed out as it is, only digested.
#include <hostmark.h>
#include <sslmantle.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

static_assert(SSL_MD5_TEXT_SIZE <= HD_TEXT_SIZE);

namespace {
std::string FirstWord(const std::filesystem::path& file)
{
    std::string word;
    std::ifstream(file) >> word;
    return word;
}

std::string MachineId()
{
    const std::string id = FirstWord("/etc/machine-id");
    return id.empty() ? FirstWord("/var/lib/dbus/machine-id") : id;
}

// That of the first adapter by name; real adapters come before virtual ones, which come and go.
std::string MacAddress()
{
    std::map<std::pair<bool, std::string>, std::string> candidates;
    std::error_code error;
    for (const auto& adapter : std::filesystem::directory_iterator("/sys/class/net", error))
    {
        const std::string address = FirstWord(adapter.path() / "address");
        const bool isVirtual = !std::filesystem::exists(adapter.path() / "device", error);
        if (address.find_first_not_of("0:") != std::string::npos)
            candidates[{isVirtual, adapter.path()}] = address;
    }
    return candidates.empty() ? "" : candidates.begin()->second;
}

int WriteText(const std::string& text, char* out)
{
    snprintf(out, HD_TEXT_SIZE, "%s", text.c_str());
    return text.empty() ? -1 : 0;
}

int WriteDigest(const char* purpose, const std::string& identity, char* out)
{
    const std::string salted = purpose + identity;
    return identity.empty() ? -1 : ssl_md5_digest(salted.data(), salted.size(), out);
}
} // namespace

int HD_GetHDSerial(char* serial, char* model)
{
    WriteText("machine-id", model);
    return WriteDigest("hostmark serial ", MachineId(), serial);
}

int HD_GetMACAddr(char* address)
{
    return WriteText(MacAddress(), address);
}

int HD_GetComputerName(char* name)
{
    char hostName[HOST_NAME_MAX + 1] = {};
    return gethostname(hostName, sizeof(hostName) - 1) == 0 ? WriteText(hostName, name) : -1;
}

int HD_GetHDSign(char* signature)
{
    const std::string id = MachineId();
    return WriteDigest("hostmark signature ", id.empty() ? MacAddress() : id, signature);
}
