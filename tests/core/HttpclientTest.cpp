/*
 * Drives CHttpclient through its fixed order of calls, which is Open, SendRequest, RecvHead_Ex and
 * then RecvBody until the peer closes. The peers are a scripted server for exact bytes and broken
 * answers, a port that listens but stays silent, and a real nginx for large bodies and TLS. Get
 * runs the first three steps and turns a failure into its error code, while ReadToClose collects
 * the body. URL splitting is tested apart, without a connection.
 */
#include "core/Httpclient.h"

#include "core/LastError.h"
#include "core/Text.h"
#include "support/Folders.h"
#include "support/Nginx.h"
#include "support/ScriptedServer.h"
#include "support/Waiting.h"

#include <gmock/gmock.h>

#include <future>
#include <random>

using Door = Nginx::Door;
using Peer = ScriptedServer::Peer;

namespace {
// The last error of the first step that fails, or 0.
int Get(CHttpclient& client, const std::string& url, std::chrono::milliseconds timeout = kPatience)
{
    // The chain stops at the first step that fails, so the last error is still the one of that
    // step. A success returns 0 without reading it, as an older code may be left there. The
    // timeout holds for each step, not for the three together.
    const bool failed = client.Open(HttpMethod::Get, url.c_str(), nullptr, timeout) != 0 ||
                        client.SendRequest(nullptr, {}, timeout) != 0 || client.RecvHead_Ex(timeout) != 0;
    return failed ? GetSDKLastError() : 0;
}

int Get(const std::string& url, std::chrono::milliseconds timeout = kPatience)
{
    CHttpclient client;
    return Get(client, url, timeout);
}

// In pieces smaller than a TLS record, so that the rest of each waits inside OpenSSL.
std::string ReadToClose(CHttpclient& client)
{
    std::string body;
    char piece[1000];
    int count = 0;
    while ((count = client.RecvBody(piece, sizeof(piece), kPatience)) > 0)
        body.append(piece, count);
    // A timeout or an error ends the loop too, but only a close by the peer means that the body is
    // whole.
    EXPECT_EQ(count, CHttpclient::kPeerClosed);
    return body;
}
} // namespace

TEST(HttpUrl, IsSplitOrRefused)
{
    // The longest that is accepted: 127 characters of host and 511 of target with its slash. The
    // rows with one more are refused.
    const std::string longestHost(127, 'h');
    const std::string longestTarget = "/" + std::string(510, 't');
    // The expected text is TLS, address family, host, port and target. Port 65616 would become 80
    // if it were cut to 16 bits, and sixteen digits are refused although their value is 80. A
    // colon inside the query does not start a port.
    const std::pair<std::string, std::string> cases[] = {
        {"http://10.0.0.2:8000/PSIA/System/deviceInfo", "0 2 10.0.0.2 8000 /PSIA/System/deviceInfo"},
        {"https://host", "1 2 host 443 /"},
        {"host/a?t=12:00:00#f", "0 2 host 80 /a?t=12:00:00#f"},
        {"http://[::1]:81/x", "0 23 [::1] 81 /x"},
        {"http://host/a?b?", "0 2 host 80 /a?b?"},
        {longestHost + longestTarget, "0 2 " + longestHost + " 80 " + longestTarget},
        {longestHost + "h/", "refused"},
        {"host" + longestTarget + "t", "refused"},
        {"http://[::1/x", "refused"},
        {"http://host/a?", "refused"},
        {"http://host/a;", "refused"},
        {"http://host:65616/", "refused"},
        {"http://host:0000000000000080/", "refused"},
        {"http://host/a\r\nInjected: 1", "refused"},
    };
    for (const auto& [text, expected] : cases)
    {
        const auto url = CHttpclient::ParseUrl(text);
        EXPECT_EQ(url ? FormatText("%d %d %s %d %s", url->tls, url->family, url->host.c_str(), url->port,
                                   url->target.c_str())
                      : "refused",
                  expected);
    }
}

TEST(Httpclient, SendsTheExactRequestAndReadsTheAnswer)
{
    // The blank line before the status and the line without a colon are skipped. Of the two
    // lengths the first one counts, found under any spelling of its case.
    ScriptedServer server(
        "\r\nHTTP/1.1 404 Not Found\r\nno colon\r\nContent-Length:  5\r\ncontent-length: 6\r\n\r\nhello");
    CHttpclient client;
    ASSERT_EQ(client.Open(HttpMethod::Put, server.Url("/a?b=1").c_str(), "dTpw", kPatience), 0);
    client.Message().SetHeader("X-One", "1");
    client.Message().SetHeader("X-Two", "2");
    // Replaces the value of X-One in its place; the request below keeps the first spelling and
    // position.
    client.Message().SetHeader("x-one", "3");
    ASSERT_EQ(client.SendRequest("text/xml", "<a/>", kPatience), 0);
    ASSERT_EQ(client.RecvHead_Ex(kPatience), 0);

    EXPECT_THAT(server.Requests(),
                testing::ElementsAre(
                    "PUT /a?b=1 HTTP/1.0\r\nHOST: 127.0.0.1\r\nUser-Agent: QORVANE-HTTP/1.0\r\n"
                    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*.*;q=0.8\r\n"
                    "Accept-Language: ZH-cn;zh;q=0.5\r\nAccept-Charset: gb2312,utf8;q=0.7,*;q=0.7\r\n"
                    "Authorization: Basic dTpw\r\nX-One: 3\r\nX-Two: 2\r\n"
                    "Content-Type: text/xml\r\nContent-Length: 4\r\n\r\n<a/>"));
    // A 404 is an answer like others: RecvHead_Ex succeeded, and judging the status is left to the
    // caller.
    EXPECT_EQ(client.GetStatus().code, 404);
    EXPECT_EQ(client.GetStatus().reason, "Not Found");
    EXPECT_STREQ(client.GetHeader("CONTENT-LENGTH"), "5");
    EXPECT_EQ(client.GetHeader("no colon"), nullptr);
    EXPECT_EQ(ReadToClose(client), "hello");
}

TEST(Httpclient, RefusesALineBreakWhereverItIsGiven)
{
    ScriptedServer server([](Peer& peer) { peer.WaitForClose(); });
    EXPECT_EQ(Get(server.Url("/\nX")), QV_ERROR_BAD_URL);
    CHttpclient client;
    EXPECT_EQ(client.Open(HttpMethod::Get, server.Url().c_str(), "dTpw\r\nX: 1", kPatience), -1);
    ASSERT_EQ(client.Open(HttpMethod::Get, server.Url().c_str(), nullptr, kPatience), 0);
    // A line break inside a value would end its header line and start another one.
    EXPECT_EQ(client.Message().SetHeader("X", "1\nY: 2"), -1);
    EXPECT_EQ(client.SendRequest("text/xml\r", {}, kPatience), -1);
}

TEST(Httpclient, ReportsEachWayThatAPeerFails)
{
    // The URL itself can be split, but names and addresses resolve to IPv4 only, so the failure
    // comes from the resolver.
    EXPECT_EQ(Get("http://[::1]/"), QV_ERROR_RESOLVE);
    EXPECT_EQ(Get("http://" + LoopbackPort().Address()), QV_ERROR_CONNECT);
    EXPECT_EQ(Get(ScriptedServer("HTTP/1.0 200 OK\r\nContent-").Url()), QV_ERROR_RECEIVE);
    EXPECT_EQ(Get(ScriptedServer(std::string(20000, 'x')).Url()), QV_ERROR_RECEIVE);
    const ScriptedServer halfClosed([](Peer& peer) {
        peer.ReadRequest();
        peer.Send("HTTP/1.0 200 OK\r\nContent-");
        peer.CloseForWriting();
        peer.WaitForClose(); // the connection stays open: only the end of the answer tells the client
    });
    EXPECT_EQ(Get(halfClosed.Url()), QV_ERROR_RECEIVE);

    const LoopbackPort silent;
    silent.Listen();
    for (const auto& [scheme, error] :
         {std::pair<std::string, int>{"http://", QV_ERROR_HEAD_TIMEOUT}, {"https://", QV_ERROR_TLS}})
    {
        const auto began = WPX_Clock::now();
        auto result =
            std::async(std::launch::async, [url = scheme + silent.Address()] { return Get(url, 1500ms); });
        // The call waits on another thread while this one moves the clock in steps of 100 ms. The
        // check below shows that it did not give up before its 1500 ms.
        ASSERT_TRUE(JumpUntil(100ms, [&] { return result.wait_for(0s) == std::future_status::ready; }));
        EXPECT_EQ(result.get(), error);
        EXPECT_GE(WPX_Clock::now() - began, 1500ms);
    }
}

TEST(Httpclient, FetchesALargeBodyFromARealServer)
{
    const Nginx nginx;
    std::string content(8 << 20, '\0');
    std::generate(content.begin(), content.end(), std::minstd_rand());
    WriteFile(nginx.Root() / "large", content);

    for (const std::string& url : {nginx.Url(Door::Plain, "/large"), nginx.Url(Door::Tls, "/large"),
                                   nginx.Url(Door::Tls, "/large", "localhost")})
    {
        CHttpclient client;
        ASSERT_EQ(Get(client, url), 0) << url;
        EXPECT_EQ(client.GetStatus().code, 200);
        EXPECT_EQ(client.GetHeader("Content-Length"), std::to_string(content.size()));
        // Compared with == inside EXPECT_TRUE, so that a mismatch prints the URL and not twice 8
        // MiB.
        EXPECT_TRUE(ReadToClose(client) == content) << url;
    }
    EXPECT_THAT(nginx.AccessLog(), testing::HasSubstr("HTTP/1.0 TLSv1.2 /large"));
}

TEST(Httpclient, ReadsWhatOpenSslHasBufferedWhileTheSocketIsSilent)
{
    const Nginx nginx;
    WriteFile(nginx.Root() / "small", std::string(40000, 'x'));
    CHttpclient client;
    client.Message().SetHeader("Connection", "keep-alive"); // no close will wake the reader
    ASSERT_EQ(Get(client, nginx.Url(Door::Tls, "/small")), 0);
    char piece[100];
    // OpenSSL decrypts a whole record at once, so after a read of 100 bytes the rest lies in its
    // buffer and the socket shows nothing. A client that waited for the socket before asking
    // OpenSSL would time out here.
    for (int left = 40000, count = 0; left > 0; left -= count)
        ASSERT_GT(count = client.RecvBody(piece, sizeof(piece), kPatience), 0) << left;
    EXPECT_EQ(client.RecvBody(piece, sizeof(piece), 0ms), CHttpclient::kTimedOut);
}

TEST(Httpclient, SendsNothingToAServerThatItCannotVerify)
{
    const Nginx nginx;
    EXPECT_EQ(Get(nginx.Url(Door::TlsUntrusted, "/secret")), QV_ERROR_TLS);
    EXPECT_EQ(Get(nginx.Url(Door::TlsForAnotherName, "/secret")), QV_ERROR_TLS);
    EXPECT_EQ(Get(nginx.Url(Door::TlsForAnotherName, "/secret", "localhost")), QV_ERROR_TLS);

    // A request that must be logged follows the three refused ones. As the log then holds "/last"
    // alone, none of the others sent its request line.
    ASSERT_EQ(Get(nginx.Url(Door::Plain, "/last")), 0);
    ASSERT_TRUE(Eventually([&] { return !nginx.AccessLog().empty(); }));
    EXPECT_EQ(nginx.AccessLog(), "HTTP/1.0 - /last\n");
}

TEST(Httpclient, APeerThatHasClosedFailsTheSendWithoutASignal)
{
    for (const Door door : {Door::Plain, Door::Tls})
    {
        CHttpclient client;
        {
            const Nginx nginx;
            ASSERT_EQ(client.Open(HttpMethod::Put, nginx.Url(door, "/").c_str(), nullptr, kPatience), 0);
        }
        // Twice: the first send may meet the reset, and only the next the broken pipe.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            // 4 MiB are meant to outgrow what the socket buffers take in. An unhandled SIGPIPE
            // would end the test program, so reaching the checks is part of the result.
            EXPECT_EQ(client.SendRequest(nullptr, std::string(4 << 20, 'x'), kPatience), -1);
            EXPECT_EQ(GetSDKLastError(), QV_ERROR_SEND);
        }
    }
}
