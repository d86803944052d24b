#include "host/Host.h"

#include <corva.h>

using namespace std::string_literals;

namespace {
struct RecordCover : HostTest
{
    std::string Request(int reconnect = 0) const
    {
        return R"({"RelayIp": "192.0.2.50", "RelayPort": 7760, "Ticket": "ticket-1", "PublicKey": "key-1",
            "Channel": 1, "Seq": 7, "StartTime": "2024-01-01 00:00:00", "EndTime": "2024-01-01 23:59:59",
            "Serial": ")" +
               camera.Serial() + R"(", "Reconnect": )" + std::to_string(reconnect) + "}";
    }

    const int session = host.Session();
};

TEST_F(RecordCover, ComesWholeOverALinkThatStaysOpen)
{
    EXPECT_EQ(QV_GetlocalRecordCoverEx(session, Request().c_str()), -1);
    ASSERT_EQ(QV_GetlocalRecordCover(session, Request().c_str()), 0);
    ASSERT_EQ(QV_LocalRecordCoverConnect(session, Request().c_str()), 0);
    ASSERT_EQ(QV_GetlocalRecordCoverEx(session, Request(/*reconnect=*/1).c_str()), 0);
    host.Covers().Await(CORVA_DATA_STREAM, 2);
    for (const Packet& cover : host.Covers().All())
        EXPECT_TRUE(cover.bytes == camera.Picture());

    EXPECT_EQ(camera.Count(Route::Cover), 1);
    const cameras::Request link = camera.Last(Route::Cover);
    EXPECT_EQ(link["server"] + " " + link["ticket"] + " " + link["publicKey"],
              "192.0.2.50:7760 ticket-1 key-1");
    EXPECT_EQ(camera.Last(Call::CoverRequest)["text"],
              R"({"channel":1,"cmd":1,"seq":7,"serial":")" + camera.Serial() +
                  R"(","startTime":"2024-01-01 00:00:00","stopTime":"2024-01-01 23:59:59","type":0})"
                  "\n");

    ASSERT_EQ(QV_GetlocalRecordCover(session, Request(/*reconnect=*/1).c_str()), 0);
    EXPECT_EQ(camera.Count(Route::Cover), 2);
    EXPECT_EQ(camera.Links(Route::Cover), 1);
    host.Free(session);
    EXPECT_EQ(camera.Links(Route::Cover), 0);
}

TEST_F(RecordCover, AnAnswerThatDoesNotAddUpIsDropped)
{
    const std::vector<std::string> bad[] = {
        {"\0\0"s},            // shorter than its length field
        {"\0\0\0\3"s},        // a total below that field
        {"\0\0\0\0"s},        // likewise
        {"\0\0\0\5xy"s},      // the first chunk exceeds the total
        {"\0\0\0\6x"s, "yz"}, // a later one does
        {"\1\0\0\1x"s},       // above 16 MiB
        {"\xff\xff\xff\xff"s + "x"},
    };
    ASSERT_EQ(QV_LocalRecordCoverConnect(session, Request().c_str()), 0);
    for (const auto& chunks : bad)
    {
        for (const std::string& chunk : chunks)
            camera.Inject(Route::Cover, CORVA_DATA_STREAM, chunk);
        camera.Inject(Route::Cover, CORVA_DATA_STREAM, "\0\0\0\6o"s);
        camera.Inject(Route::Cover, CORVA_DATA_STREAM, "k");
    }

    // So is the one under way when the relay is lost.
    camera.Inject(Route::Cover, CORVA_DATA_STREAM, "\0\0\1\0x"s);
    camera.Inject(Route::Cover, CORVA_DATA_LINK_LOST);
    camera.Inject(Route::Cover, CORVA_DATA_STREAM, "\0\0\0\6ok"s);
    EXPECT_EQ(host.Await(QV_MSG_COVER_FAILED).error, QV_ERROR_COVER_RELAY);

    host.Covers().Await(CORVA_DATA_STREAM, std::size(bad) + 1);
    for (const Packet& cover : host.Covers().All())
        EXPECT_EQ(cover.bytes, "ok");
}

TEST_F(RecordCover, AFailureOfTheLinkIsReturnedAndReported)
{
    // Without a link there is no code, so the message carries what an earlier call left.
    ASSERT_EQ(QV_SetP2PV3ConfigInfo("not json"), -1);
    EXPECT_EQ(QV_GetlocalRecordCoverEx(session, Request().c_str()), -1);
    EXPECT_EQ(host.Await(QV_MSG_COVER_FAILED).error, QV_ERROR_XML_PARSE);

    for (const cameras::Target refused : {cameras::Target(Route::Cover), cameras::Target(Call::CoverRequest)})
    {
        camera.FailNext(refused, CORVA_ERROR_OFFLINE);
        EXPECT_EQ(QV_GetlocalRecordCover(session, Request().c_str()), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_CAS_DEVICE_UNAVAILABLE);
        EXPECT_EQ(host.Await(QV_MSG_COVER_FAILED).error, QV_ERROR_CAS_DEVICE_UNAVAILABLE);
    }
    EXPECT_EQ(QV_LocalRecordCoverDisconnect(session), 0);
    EXPECT_EQ(camera.Links(Route::Cover), 0);
}
} // namespace
