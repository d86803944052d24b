#include "cameras/Configuration.h"

#include "cameras/Report.h"
#include "cameras/Time.h"
#include "streamformat/Input.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace cameras {
namespace {
namespace fs = std::filesystem;

constexpr int kDeepestNesting = 16;
constexpr char kDefaultUploads[] = "uploads";

constexpr std::pair<std::string_view, Route> kRouteNames[] = {
    {"relay", Route::Relay}, {"p2p", Route::P2P}, {"direct", Route::Direct}, {"proxy", Route::Proxy}};

Description DemoCamera()
{
    return {.serial = "DEMO00001",
            .recordings = {{"20240105T100000Z", "20240105T100100Z"},
                           {"20240105T143000Z", "20240105T143030Z"},
                           {"20240117T081500Z", "20240117T081510Z"}}};
}

// A value and the key that leads to it, such as cameras[0].routes. A check that fails throws.
class Node
{
public:
    Node(const Json::Value& value, std::string key) : m_value(value), m_key(std::move(key)) {}

    void Require(bool holds, const std::string& complaint) const
    {
        if (!holds)
            throw std::runtime_error((m_key.empty() ? "the top level" : '"' + m_key + '"') + ' ' + complaint);
    }

    void RequireObject(std::initializer_list<std::string_view> keys) const
    {
        Require(m_value.isObject(), "must be an object");
        for (const std::string& name : m_value.getMemberNames())
            (*this)[name].Require(std::ranges::count(keys, name) > 0, "is not a known key");
    }

    bool IsPresent() const { return !m_value.isNull(); }
    Node operator[](const std::string& name) const
    {
        return {m_value[name], m_key.empty() ? name : m_key + '.' + name};
    }

    // An absent text or array is empty.
    std::string Text() const
    {
        Require(!IsPresent() || m_value.isString(), "must be a text");
        return m_value.asString();
    }

    std::vector<Node> Items() const
    {
        Require(!IsPresent() || m_value.isArray(), "must be an array");
        std::vector<Node> items;
        for (const Json::Value& item : m_value)
            items.emplace_back(item, m_key + '[' + std::to_string(items.size()) + ']');
        return items;
    }

private:
    const Json::Value& m_value;
    std::string m_key;
};

Route ReadRoute(const Node& node)
{
    const std::string name = node.Text();
    const auto* found =
        std::ranges::find_if(kRouteNames, [&](const auto& entry) { return entry.first == name; });
    node.Require(found != std::end(kRouteNames), "must be relay, p2p, direct or proxy");
    return found->second;
}

Recording ReadRecording(const Node& node)
{
    node.RequireObject({"start", "stop"});
    for (const char* key : {"start", "stop"})
        node[key].Require(ParseTime(node[key].Text()).has_value(), "must be a time such as 20240105T100000Z");
    Recording recording{node["start"].Text(), node["stop"].Text()};
    node["stop"].Require(recording.start < recording.stop, "must be later than the start");
    return recording;
}

Description ReadCamera(const Node& node, const fs::path& folder)
{
    node.RequireObject({"serial", "source", "key", "routes", "recordings"});
    Description camera{node["serial"].Text(), node["source"].Text(), node["key"].Text()};
    node["serial"].Require(!camera.serial.empty(), "is required");
    if (!camera.source.empty() && !streamformat::Input::IsAddress(camera.source))
        camera.source = folder / camera.source;
    if (node["routes"].IsPresent())
        camera.routes.clear();
    for (const Node& route : node["routes"].Items())
        camera.routes.insert(ReadRoute(route));
    for (const Node& recording : node["recordings"].Items())
        camera.recordings.push_back(ReadRecording(recording));
    return camera;
}

Configuration ReadFile(const fs::path& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot be read");
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kDeepestNesting;
    builder["failIfExtra"] = true;
    Json::Value document;
    std::string errors;
    if (!Json::parseFromStream(builder, file, &document, &errors))
        throw std::runtime_error("is not JSON: " + errors);

    const Node root(document, "");
    root.RequireObject({"cameras", "uploads"});
    const fs::path folder = path.parent_path();
    Configuration configuration{
        .uploads = folder / (root["uploads"].IsPresent() ? root["uploads"].Text() : kDefaultUploads)};
    std::set<std::string> serials;
    for (const Node& node : root["cameras"].Items())
    {
        const Description& camera = configuration.cameras.emplace_back(ReadCamera(node, folder));
        node["serial"].Require(serials.insert(camera.serial).second, "is another camera's already");
    }
    return configuration;
}
} // namespace

Configuration ReadConfiguration(const std::string& folder)
{
    const fs::path path = fs::path(folder) / "cameras.json";
    const std::string uploads = fs::path(folder) / kDefaultUploads;
    try
    {
        return fs::exists(path) ? ReadFile(path) : Configuration{{DemoCamera()}, uploads};
    }
    catch (const std::exception& mistake)
    {
        Report(path.string() + ": " + mistake.what());
        return {{}, uploads};
    }
}
} // namespace cameras
