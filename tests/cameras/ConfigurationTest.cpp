#include "cameras/Configuration.h"

#include "cameras/Client.h"

using namespace testing;
using cameras::ReadConfiguration;

TEST(CamerasJson, WithoutItThereIsTheDemoCamera)
{
    const auto configuration = ReadConfiguration(MakeTempFolder());
    ASSERT_THAT(configuration.cameras, SizeIs(1));
    EXPECT_EQ(configuration.cameras[0].serial, "DEMO00001");
    EXPECT_THAT(configuration.cameras[0].routes, ElementsAre(Route::Relay, Route::P2P));
    EXPECT_THAT(configuration.cameras[0].recordings, Not(IsEmpty()));
}

TEST(CamerasJson, DescribesTheSetWithPathsRelativeToItself)
{
    const auto folder = MakeTempFolder();
    WriteFile(folder / "cameras.json", R"({"uploads": "up", "cameras": [
        {"serial": "A", "source": "door.mp4", "key": "K", "routes": ["direct", "proxy"],
         "recordings": [{"start": "20240105T100000Z", "stop": "20240105T100100Z"}]},
        {"serial": "B", "source": "rtsp://gate/live"}]})");
    const auto [set, uploads] = ReadConfiguration(folder);
    ASSERT_THAT(set, SizeIs(2));
    EXPECT_EQ(uploads, folder / "up");
    EXPECT_EQ(set[0].source, folder / "door.mp4");
    EXPECT_EQ(set[0].key, "K");
    EXPECT_THAT(set[0].routes, ElementsAre(Route::Proxy, Route::Direct));
    EXPECT_THAT(set[0].recordings, SizeIs(1));
    EXPECT_EQ(set[1].source, "rtsp://gate/live");
}

TEST(CamerasJson, AMistakeIsReportedWithItsKey)
{
    const std::pair<std::string, std::string> cases[] = {
        {"{", "is not JSON"},
        {"[]", "the top level must be an object"},
        {R"({"uploads": 1})", R"("uploads" must be a text)"},
        {R"({"cameras": {}})", R"("cameras" must be an array)"},
        {R"({"cameras": [{}]})", R"("cameras[0].serial" is required)"},
        {R"({"cameras": [{"serial": "A"}, {"serial": "A"}]})", R"("cameras[1].serial" is another)"},
        {R"({"cameras": [{"serial": "A", "sorce": ""}]})", R"("cameras[0].sorce" is not a known key)"},
        {R"({"cameras": [{"serial": "A", "routes": ["p2p", "lan"]}]})", R"("cameras[0].routes[1]" must be)"},
        {R"({"cameras": [{"serial": "A", "recordings": [{"start": "noon"}]}]})",
         R"("cameras[0].recordings[0].start" must be a time)"},
    };
    const auto folder = MakeTempFolder();
    for (const auto& [text, complaint] : cases)
    {
        WriteFile(folder / "cameras.json", text);
        internal::CaptureStderr();
        EXPECT_THAT(ReadConfiguration(folder).cameras, IsEmpty());
        EXPECT_THAT(internal::GetCapturedStderr(), HasSubstr(complaint));
        EXPECT_THAT(ReadFile(LogFilePath()), HasSubstr(complaint));
    }
}
