/*
 * Tests the units for the player, the analyser and the editor against their libraries, and the
 * snapshot that is built on the player. Where a result depends on the library, a test replaces
 * single functions in the unit's table to see what is passed on or to dictate an answer. Error
 * codes are read from the SDK's last error, so tests set it to a known value first when they check
 * that a call leaves it alone. Waits are driven by the runtime's clock.
 */
#include "VideoUnits.h"

#include "core/LastError.h"
#include "core/TimeText.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"
#include "units/MergixUnitMgr.h"
#include "units/PlayerSnapshot.h"

#include <future>

using namespace streamformat;

namespace {

// Does without the fixture, since nothing may be loaded here. The value 1234 is only a marker:
// finding it again at the end shows that none of the calls set an error code.
TEST(VideoUnitsNotLoaded, FailWithALogLineAndNoErrorCode)
{
    auto& player = CRendixUnitMgr::GetInstance();
    LogCapture log;
    SetSDKLastError(1234);
    uint32_t size = 0;
    EXPECT_EQ(player.GetJPEG(0, nullptr, 0, size), -1);
    EXPECT_TRUE(log.Contains("CRendixUnitMgr::GetJPEG dll(Rendix.dll) Not Load\n"));
    EXPECT_FALSE(player.OpenFile(0, "a") || player.SetSecretKey(0, "a") || player.GetSourceBufferRemain(0));
    EXPECT_EQ(player.GetSpecialData(0), RNDX_NO_TIME);
    EXPECT_EQ(player.Rendix_GetLastError(0), -1);

    CStreamConvert converter;
    const HeaderBytes header = Header{}.Serialize();
    // Joined with &, the results are -1 only if each of them is -1.
    EXPECT_EQ(converter.CreateHead(header.data(), MUXORA_TARGET_PS) & converter.StartConvert("a", true) &
                  converter.InputData(header.data(), 1) & converter.ManualSwitch("a") & converter.Stop(),
              -1);
    EXPECT_TRUE(log.Contains("CStreamConvert::GreateHead GetAddress MUXORA_Create fail"));
    EXPECT_FALSE(ParsivoUnit::GetInstance().CreateStream(header.data()));
    EXPECT_FALSE(ParsivoUnit::GetInstance().InputData(nullptr, header.data(), 1));
    EXPECT_EQ(GetSDKLastError(), 1234);
}

TEST_F(VideoUnits, ThePlayersRefusalsBecomeErrorCodes)
{
    int port = 0;
    ASSERT_EQ(player.GetPort(port), 0);
    // Reads the last error only after a failure, so that a code left by an earlier call is not
    // taken for this one's.
    const auto errorOf = [](int result) { return result == -1 ? GetSDKLastError() : 0; };
    EXPECT_EQ(errorOf(player.OpenStream(port, HeaderBytes{}.data(), kHeaderSize, 1000)), 10105);
    // The player's own code is moved into a range that depends on the call: Play adds 20100 to it,
    // Pause and OpenFile add 100.
    EXPECT_EQ(errorOf(player.Play(port, nullptr)), 20100 + RNDX_ERROR_ORDER);
    EXPECT_EQ(errorOf(player.Pause(port, true)), 100 + RNDX_ERROR_ORDER);
    EXPECT_EQ(errorOf(player.OpenFile(port, "missing") ? 0 : -1), 100 + RNDX_ERROR_OPEN_FILE);

    // An empty entry stands for a library without this function, which is an error of the unit and
    // not of the player.
    player.GetRendixAPI().Rndx_Fast.Set(nullptr);
    EXPECT_EQ(errorOf(player.Fast(port)), 27);
    EXPECT_EQ(player.FreePort(port), 0);
}

TEST_F(VideoUnits, ThePlayerTakesEveryCallOfAPlay)
{
    const Buffer stream = StreamOf(*Clip::Pattern(), 1, kOrigin, Packaging::Ps, "secret");
    SetSDKLastError(0);
    int port = 0;
    ASSERT_EQ(player.GetPort(port), 0);
    player.SetSecretKey(port, "secret");
    player.SetStreamOpenMode(port, RNDX_STREAM_PACED);
    player.SetTimerType(port);
    player.OpenStream(port, stream.data(), kHeaderSize, 0x400000);
    player.SetDecCallBackExMend(port, nullptr, 0);
    player.SetDisplayBuf(port);
    player.Play(port, nullptr);
    player.RigisterDrawFun(port, nullptr, 0);
    player.SetEncTypeChangeCallBack(port, nullptr, 0);
    EXPECT_TRUE(player.InputData(port, stream.data(), stream.size()));
    // The player works through its input on its own, so the time appears some while after
    // InputData has returned.
    ASSERT_TRUE(Eventually([&] { return player.GetSpecialData(port) != RNDX_NO_TIME; }));
    // The player's time has whole seconds, so the 123 ms of kOrigin are dropped on both sides.
    EXPECT_EQ(PlayerTimeToSeconds(player.GetSpecialData(port)), kOrigin / 1s);

    player.SetVolume(port, 7);
    EXPECT_EQ(player.GetVolume(port), 7);
    // The order matters at the end: the play is stopped, then the stream closed, then the port
    // freed.
    for (const auto command :
         {&CRendixUnitMgr::PlaySound, &CRendixUnitMgr::Fast, &CRendixUnitMgr::Slow, &CRendixUnitMgr::OneByOne,
          &CRendixUnitMgr::RefreshPlay, &CRendixUnitMgr::ResetSourceBuffer, &CRendixUnitMgr::Stop,
          &CRendixUnitMgr::CloseStream, &CRendixUnitMgr::FreePort})
        EXPECT_EQ((player.*command)(port), 0);
    EXPECT_EQ(player.StopSound(), 0);
    EXPECT_EQ(GetSDKLastError(), 0);
}

TEST_F(VideoUnits, ThePlayerGetsTheFixedModeAndTheBoundedCountAndGivesPackedTimes)
{
    // Static, so that the lambda can reach it without a capture.
    static uint32_t given;
    RendixApi& api = player.GetRendixAPI();
    // Notes the value and returns 1, the player's sign of success.
    const auto note = [](int, uint32_t value) { return given = value, 1; };
    api.Rndx_SetStreamOpenMode.Set(note);
    api.Rndx_SetDisplayBuf.Set(note);

    player.SetStreamOpenMode(0, RNDX_STREAM_LIVE);
    EXPECT_EQ(given, 1);
    // The count is kept between 1 and 50: 0 is raised to 1, 80 is lowered to 50, and 10 passes
    // unchanged.
    for (const auto& [count, expected] : {std::pair{0, 1}, {80, 50}, {10, 10}})
    {
        player.SetDisplayBufCount(count);
        player.SetDisplayBuf(0);
        EXPECT_EQ(given, expected);
    }

    // A packed time holds, from the top bit down, the years since 2000, then 4 bits of month, 5 of
    // day, 5 of hour, 6 of minute and 6 of second. The second value is written as one number and
    // unpacks to 24, 6, 5, 10, 11 and 11.
    api.Rndx_GetFileTimeEx.Set([](int, uint32_t* start, uint32_t* stop) {
        *start = 24U << 26 | 1 << 22 | 31 << 17 | 23 << 12 | 59 << 6 | 58;
        *stop = 0x618AA2CB;
        return 1;
    });
    int64_t start = 0;
    int64_t stop = 0;
    ASSERT_TRUE(player.GetFileTimeEx(0, start, stop));
    EXPECT_EQ(ConvertTimeFormatReverse(start), "20240131T235958Z");
    EXPECT_EQ(ConvertTimeFormatReverse(stop), "20240605T101111Z");
}

// The player says how large its picture is; the snapshot's buffer holds that picture uncompressed.
TEST_F(VideoUnits, ASnapshotsBufferFitsThePictureOrIsNotAllocated)
{
    static int width;
    static int height;
    static uint32_t offered;
    player.GetRendixAPI().Rndx_GetPictureSize.Set([](int, int* w, int* h) {
        *w = width;
        *h = height;
        return 1;
    });
    player.GetRendixAPI().Rndx_GetJPEG.Set([](int, uint8_t* buffer, uint32_t size, uint32_t* picture) {
        offered = size;
        buffer[size - 1] = 0; // the whole buffer is there to be written
        *picture = 1;
        return 1;
    });

    // 704 by 288 gets three bytes a pixel, 608256 in all, and so does 704 by 240; 1920 by 1080
    // gets one and a half. At 37838 by 37838 that would be 2147571366 bytes, just above the
    // largest int. The product 65536 * 65537 would wrap to a harmless-looking 65536 in 32 bits, so
    // it must be refused before that.
    for (const auto& [w, h, expected] : {std::tuple{704, 288, 608256u},
                                         {704, 240, 506880u},
                                         {1920, 1080, 3110400u},
                                         {37838, 37838, 0u}, // more than an int can count
                                         {65536, 65537, 0u},
                                         {-704, 288, 0u},
                                         {0, 0, 0u}})
    {
        width = w;
        height = h;
        // Stays 0 if the player is never asked for a picture, which is what the refused sizes must
        // lead to.
        offered = 0;
        SetSDKLastError(0);
        const auto picture = CaptureJpeg(0);
        EXPECT_EQ(offered, expected) << w << " x " << h;
        EXPECT_EQ(picture.has_value(), expected != 0) << w << " x " << h;
        EXPECT_EQ(GetSDKLastError(), expected ? 0 : QV_ERROR_NO_RESOURCE);
    }
}

TEST_F(VideoUnits, TheAnalyserDescribesEachFrameOfAnEncryptedStream)
{
    EXPECT_FALSE(analyser.CreateStream(HeaderBytes{}.data()));

    const Buffer stream = StreamOf(*Clip::Pattern(), 4, kOrigin, Packaging::Ps, "secret");
    const auto handle = analyser.CreateStream(stream.data());
    ASSERT_TRUE(analyser.InputData(handle.get(), stream.data(), stream.size()));
    std::vector<std::array<uint32_t, 3>> packets;
    Buffer joined;
    for (QORANA_PacketInfo p; analyser.GetOnePacket(handle.get(), p);)
    {
        EXPECT_EQ(MakeTime(p.dwYear, p.dwMonth, p.dwDay, p.dwHour, p.dwMinute, p.dwSecond), kOrigin / 1s);
        EXPECT_TRUE(p.dwEncrypted);
        packets.push_back({p.dwPacketType, p.dwFrameNum, p.dwMillisecond});
        joined.insert(joined.end(), p.pPacketBuffer, p.pPacketBuffer + p.dwPacketSize);
    }
    // Type, number and milliseconds. The second picture comes 40 ms after the first, at 163, and
    // the sound between them bears the first one's number.
    EXPECT_EQ(packets, (decltype(packets){{1, 1, 123}, {10, 1, 123}, {10, 1, 147}, {3, 2, 163}}));
    // Put together, the packets are the stream without its header, byte for byte: the analyser
    // divides the data but neither drops nor decrypts any.
    EXPECT_EQ(joined, Buffer(stream.begin() + kHeaderSize, stream.end()));
}

TEST_F(VideoUnits, AFullAnalyserIsGivenUpAfterAThousandTries)
{
    // Larger than the analyser's buffer, which takes it only because it is empty.
    const Buffer stream = StreamOf(*Clip::Pattern(), 10000, kOrigin);
    const auto handle = analyser.CreateStream(stream.data());
    ASSERT_TRUE(analyser.InputData(handle.get(), stream.data(), stream.size()));

    const auto began = WPX_Clock::now();
    // InputData waits for room, so it runs on a thread of its own while this one moves the clock.
    auto accepted =
        std::async(std::launch::async, [&] { return analyser.InputData(handle.get(), stream.data(), 1); });
    // Each 50 microseconds of real time move the runtime's clock by 5 ms, so the long wait is over
    // quickly.
    while (accepted.wait_for(50us) != std::future_status::ready)
        wpx::JumpClock(5ms);
    EXPECT_FALSE(accepted.get());
    // Measured on the clock that jumps: the call must not give up before 5 s have gone by on it.
    EXPECT_GE(WPX_Clock::now() - began, 5s);

    // Taking the packets out makes room, after which the same input is accepted: giving up did no
    // lasting harm to the stream.
    for (QORANA_PacketInfo packet; analyser.GetOnePacket(handle.get(), packet);)
        continue;
    EXPECT_TRUE(analyser.InputData(handle.get(), stream.data(), 1));
}

TEST_F(VideoUnits, TheEditorHasHandlesAndNothingElse)
{
    CMergixUnitMgr editor;
    EXPECT_FALSE(editor.LoadMergixUnitLib("missing.dll"));
    EXPECT_EQ(GetSDKLastError(), 44);
    // Nothing is loaded after the failure above, so there is no handle, and the error code is a
    // different one.
    EXPECT_FALSE(editor.CreateHandle());
    EXPECT_EQ(GetSDKLastError(), 43);

    ASSERT_TRUE(editor.LoadMergixUnitLib(GetMergixLibPath().c_str()));
    void* handle = editor.CreateHandle();
    ASSERT_TRUE(handle);
    // These two have no function behind them and give INT_MIN. Once a function is put into the
    // table, as for ClearMergeList, its own result is passed through.
    EXPECT_EQ(editor.AddToMergeList(handle, "a", 0, 1), INT_MIN);
    EXPECT_EQ(editor.MergeFileInList(handle, "a"), INT_MIN);
    editor.GetMergixAPI().MERGIX_ClearMergeList.Set([](void*) { return 5; });
    EXPECT_EQ(editor.ClearMergeList(handle), 5);
    EXPECT_EQ(editor.Stop(handle), 0);
    EXPECT_EQ(editor.DestroyHandle(handle), 0);

    LogCapture log;
    // The handle was destroyed above. The library's refusal is returned as it is, while the last
    // error gets a general code and the log names the function and its result.
    EXPECT_EQ(editor.Stop(handle), MERGIX_ERROR_HANDLE);
    EXPECT_EQ(GetSDKLastError(), 999);
    EXPECT_TRUE(log.Contains("调用Mergix接口 pMergix_Stop出错. hRet:1"));
}

} // namespace
