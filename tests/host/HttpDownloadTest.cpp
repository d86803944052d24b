#include "host/Host.h"
#include "support/Folders.h"
#include "support/Nginx.h"
#include "support/ScriptedServer.h"
#include "support/Waiting.h"

#include <numeric>

namespace {
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

std::string Head(uint64_t length)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

struct HttpDownload : HostTest
{
    using Status = std::pair<int, int>; // ended, progress
    static constexpr Status kComplete{0, 100};

    int Start(const std::string& url)
    {
        return QV_StartDownload(url.c_str(), nullptr, path.c_str(), nullptr);
    }

    static Status StatusOf(int slot)
    {
        Status status;
        EXPECT_EQ(QV_GetDownloadStatus(slot, &status.first, &status.second), 0);
        return status;
    }

    static Status Outcome(int slot)
    {
        EXPECT_TRUE(Eventually([&] { return StatusOf(slot).first == 1 || StatusOf(slot) == kComplete; }));
        return StatusOf(slot);
    }

    std::filesystem::path path = MakeTempFolder() / "file";
};

TEST_F(HttpDownload, AFileFromAWebServerArrivesByteForByte)
{
    const Nginx nginx;
    std::vector<uint32_t> numbers(750'001);
    std::iota(numbers.begin(), numbers.end(), 0);
    const std::string content(reinterpret_cast<const char*>(numbers.data()),
                              numbers.size() * sizeof(uint32_t));
    WriteFile(nginx.Root() / "video", content);

    const int missing = Start(nginx.Url(Nginx::Door::Plain, "/missing"));
    EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_FAILED, missing).error, 404);
    const int untrusted = Start(nginx.Url(Nginx::Door::TlsUntrusted, "/video"));
    EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_FAILED, untrusted).error, QV_ERROR_TLS);
    EXPECT_FALSE(exists(path));

    for (const auto door : {Nginx::Door::Plain, Nginx::Door::Tls})
    {
        const int slot = Start(nginx.Url(door, "/video"));
        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_STARTED, slot).text, nginx.Url(door, "/video"));
        EXPECT_EQ(Outcome(slot), kComplete);
        EXPECT_TRUE(ReadFile(path) == content);
        remove(path);
    }
}

TEST_F(HttpDownload, SendsTheCredentialsAndTheBodyAndNoMessageAtTheEnd)
{
    const ScriptedServer server(Head(2) + "ok");
    const int slot = QV_StartDownload(server.Url().c_str(), "dTpw", path.c_str(), "<range/>");
    EXPECT_EQ(Outcome(slot), kComplete);
    EXPECT_THAT(
        server.Requests(),
        ElementsAre(AllOf(HasSubstr("Authorization: Basic dTpw\r\n"), HasSubstr("Connection: keep-alive"),
                          HasSubstr("Content-Type: application/xml"), EndsWith("\r\n\r\n<range/>"))));

    // The two that end it come from the closing of the session.
    host.Finish();
    EXPECT_THAT(host.Types(slot),
                ElementsAre(QV_MSG_DOWNLOAD_STARTED, QV_MSG_DOWNLOAD_ENDED, QV_MSG_DOWNLOAD_ENDED));
}

TEST_F(HttpDownload, TheAnnouncedLengthDecidesWhatIsWrittenAndWhetherItIsComplete)
{
    const struct
    {
        std::string answer;
        Status outcome;
        std::string file;
    } cases[] = {
        {Head(10) + "01234", {1, 50}, "01234"},
        {Head(4) + "0123456789", kComplete, "0123"},
        {Head(0) + "0123456789", kComplete, ""},
    };
    for (const auto& [answer, outcome, file] : cases)
    {
        const ScriptedServer server(answer);
        EXPECT_EQ(Outcome(Start(server.Url())), outcome) << answer;
        EXPECT_EQ(ReadFile(path), file);
    }
}

TEST_F(HttpDownload, ADownloadThatCannotBeStoredFails)
{
    const struct
    {
        std::string answer;
        std::string savePath;
        int error;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\nok", path, QV_ERROR_NONE},
        {"HTTP/1.0 200 OK\r\nContent-Length: -2\r\n\r\nok", path, QV_ERROR_NONE},
        {Head((1ull << 60) + 2) + "ok", path, QV_ERROR_DISK_SPACE}, // 2, to one who counts in 32 bits
        {Head(2) + "ok", path / "in-no-folder", QV_ERROR_FILE_OPEN},
        {Head(2) + "ok", "/dev/full", QV_ERROR_FILE_WRITE},
    };
    for (const auto& [answer, savePath, error] : cases)
    {
        const ScriptedServer server(answer);
        const int slot = QV_StartDownload(server.Url().c_str(), nullptr, savePath.c_str(), nullptr);
        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_FAILED, slot).error, error) << answer;
        EXPECT_EQ(StatusOf(slot), Status(error == QV_ERROR_FILE_WRITE, 0));
        EXPECT_FALSE(exists(path));
    }
}

TEST_F(HttpDownload, AStopDoesNotWaitForAServerThatHasStalled)
{
    const struct
    {
        std::string scheme;
        std::string sent;
        int progress;
    } stalls[] = {{"https", "", 0}, {"http", "HTTP/1.0 2", 0}, {"http", Head(10) + "01234", 50}};

    for (const auto& stall : stalls)
    {
        std::atomic<bool> stalled = false;
        const ScriptedServer server([&](ScriptedServer::Peer& peer) {
            if (!stall.sent.empty())
                peer.ReadRequest();
            peer.Send(stall.sent);
            stalled = true;
            peer.WaitForClose();
        });
        const int slot = Start(stall.scheme + "://127.0.0.1:" + std::to_string(server.Port()));
        ASSERT_TRUE(Eventually([&] { return stalled && StatusOf(slot) == Status(0, stall.progress); }));

        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(QV_StopDownload(slot), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s); // the shortest time-out is twice that
        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_ENDED, slot).text, "");
        EXPECT_EQ(QV_StopDownload(slot), -1);
    }
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_DOWNLOAD_FAILED), testing::IsEmpty());
    EXPECT_EQ(ReadFile(path), "01234");
}

TEST_F(HttpDownload, ASlotIsTakenUntilTheHostStopsIt)
{
    const LoopbackPort refusing;
    const std::string url = "http://" + refusing.Address();
    for (int slot = 0; slot < QV_MAX_DOWNLOADS; ++slot)
        ASSERT_EQ(Start(url), slot);
    EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_FAILED, 5).error, QV_ERROR_CONNECT);
    EXPECT_EQ(Start(url), -1);

    EXPECT_EQ(QV_StopDownload(5), 0);
    EXPECT_EQ(QV_StartCloudDownload("{}", "{"), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_JSON_PARSE);
    EXPECT_EQ(Start(url), 5);
}

TEST_F(HttpDownload, AHandlerThatKeepsStartingDownloadsLeavesNoneBehindTheLibrary)
{
    const LoopbackPort refusing;
    const std::string url = "http://" + refusing.Address();
    host.OnMessage([this, url](const Message& message) {
        if (message.type == QV_MSG_DOWNLOAD_ENDED)
            EXPECT_EQ(Start(url), -1);
    });
    Start(url);
    host.Finish();
    EXPECT_EQ(host.Received(QV_MSG_DOWNLOAD_ENDED).size(), 2u);
}
} // namespace
