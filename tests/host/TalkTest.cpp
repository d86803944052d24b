/*
 * Drives voice talks against a test camera and checks their sound, messages, errors, tokens and
 * the mark that processes share. A start returns at once and its outcome arrives later as a
 * message to the window, so tests start, await that message and then look at the camera's requests
 * and links. Sound goes through ALSA devices backed by files, which makes it possible to measure
 * what was played. Tests about several processes run their own binary again and keep in step
 * through files in the home folder.
 */
#include "host/Host.h"

#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Process.h"
#include "support/Waiting.h"

#include <corva.h>
#include <vocra.h>

#include <complex>
#include <cstdlib>
#include <numbers>

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
namespace fs = std::filesystem;

namespace {
constexpr int kWindow = 77;

// The phase of a 1 kHz tone, `index` samples into it.
double PhaseAt(size_t index, int sampleRate)
{
    // At 16000 samples per second one period takes 16 samples, so index 4 gives a quarter turn; at
    // 8000 it takes 8.
    return 2 * std::numbers::pi * 1000 * static_cast<double>(index) / sampleRate;
}

std::string Tone(int sampleRate, double amplitude)
{
    // Sixty seconds of 16-bit samples, 1,920,000 bytes at 16000 per second, so the microphone does
    // not run dry during a test.
    std::vector<int16_t> samples(60 * sampleRate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(PhaseAt(i, sampleRate)));
    return {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t)};
}

// The amplitude of that tone in the last tenth of a second of the sound.
double AmplitudeOfTone(const std::string& sound, int sampleRate)
{
    // A tenth of a second holds 100 whole periods of the tone at either rate: 1600 samples of 16,
    // or 800 of 8. Whole periods make the sum below independent of where in the tone the piece
    // begins.
    std::vector<int16_t> samples(sampleRate / 10);
    const size_t size = samples.size() * sizeof(int16_t);
    // The sound must be at least this long; with less, the subtraction wraps round and copy throws
    // std::out_of_range.
    sound.copy(reinterpret_cast<char*>(samples.data()), size, sound.size() - size);
    std::complex<double> sum;
    for (size_t i = 0; i < samples.size(); ++i)
        sum += std::polar(1.0, PhaseAt(i, sampleRate)) * static_cast<double>(samples[i]);
    // Correlating a sine of amplitude A with the turning phase gives a sum of magnitude A times
    // half the number of samples, hence the factor 2. Taking the magnitude drops the delay that
    // the tone has picked up on its way.
    return 2 * std::abs(sum) / static_cast<double>(samples.size());
}

class Talk : public HostTest
{
protected:
    // A machine without a sound card, but with a microphone that reads a file and a speaker that writes one.
    Talk()
    {
        // ALSA reads this file from the home folder. The default device points to a card that is
        // not there, while the two named devices read and write raw files, and the hint entries
        // make them appear in device lists.
        WriteFile(HomeFolder() / ".asoundrc",
                  "pcm.!default { type hw card 31 }\n"
                  "pcm.microphone { type file slave.pcm null file /dev/null infile \"" +
                      microphone.string() +
                      "\" hint.show on }\n"
                      "pcm.speaker { type file slave.pcm null file \"" +
                      speaker.string() + "\" hint.show on }\n");
        callbackSet = SetCallback();
    }
    // The library holds the address of the audio member, so it has to finish before the members
    // are destroyed.
    ~Talk() override { host.Finish(); }

    // Returns the result instead of checking it, because another process that talks makes the
    // registration fail, and one test expects just that.
    int SetCallback()
    {
        const auto onAudio = [](int window, void* user, int type, const unsigned char* data,
                                unsigned length) {
            EXPECT_EQ(window, kWindow);
            static_cast<Packets*>(user)->Add(type, data, length);
        };
        return QV_setVoiceTalkCallback(kWindow, onAudio, &audio);
    }

    int Start(std::string_view device = "{}", std::string_view server = "{}", int window = kWindow)
    {
        // Adds the talk server's address to what the test passes in. A return of 0 means that the
        // start was accepted; whether the talk came about is told by a message.
        Json::Value talkServer = JsonOf(server);
        talkServer["ttsIP"] = "192.0.2.9";
        talkServer["ttsPort"] = 9664;
        return QV_StartVoiceTalk_V17(window, clientId.c_str(), DeviceJson(camera, device).c_str(),
                                     ServerJson(talkServer.toStyledString()).c_str());
    }

    // Skips the half seconds that the end of a talk takes.
    static void Quickly(int (*end)(int))
    {
        std::atomic<bool> ended = false;
        // The ending call blocks on the clock, so it runs on a thread of its own while this one
        // jumps the clock. The flag is declared first, and thus outlives the thread, which joins
        // when it goes out of scope.
        const std::jthread ending([&] {
            EXPECT_EQ(end(0), 0);
            ended = true;
        });
        EXPECT_TRUE(JumpUntil(100ms, [&] { return ended.load(); }));
    }

    // Not constant, as one test replaces it with an id that is too long.
    std::string clientId = host.ClientId();
    const fs::path microphone = HomeFolder() / "microphone.raw";
    const fs::path speaker = HomeFolder() / "speaker.raw";
    Packets audio;
    int callbackSet;
};

// Pairs the audio type in the device description with the type that the stream header must name,
// which differ in cases such as 0 and 3, and gives the sample rate of the raw files.
struct AudioCase
{
    int deviceType;
    int streamType;
    int sampleRate;
};

class TalkTone : public Talk, public testing::WithParamInterface<AudioCase>
{};
} // namespace

TEST_P(TalkTone, ComesBackFromTheCameraAsThatTone)
{
    const auto [deviceType, streamType, sampleRate] = GetParam();
    // The file must be there before the start, which opens it as the microphone.
    WriteFile(microphone, Tone(sampleRate, 10000));
    ASSERT_EQ(Start(R"({"AudioType": )" + std::to_string(deviceType) + "}",
                    R"({"Capture": "microphone", "TalkPlay": "speaker"})"),
              0);
    host.Await(QV_MSG_TALK_STARTED, kWindow);
    ASSERT_EQ(QV_setVoiceTalkVolume_V17(0, 50), 0);
    // Waits for packets that come after the volume change. The measurement looks at the end of the
    // speaker's file, and these push the louder beginning out of that part.
    audio.AwaitMore(QV_TALK_DATA_RECEIVED, 12);
    Quickly(&QV_FreeVoiceSession_V17);

    // The volume of 50 halves the amplitude of 10000; the tolerance of 500 leaves room for the
    // loss of the codecs.
    EXPECT_NEAR(AmplitudeOfTone(ReadFile(speaker), sampleRate), 5000, 500);
    const std::vector<Packet> packets = audio.All();
    EXPECT_EQ(packets[0].bytes,
              "{\n   \"AudioType\" : " + std::to_string(streamType) + ",\n   \"Sources\" : 7\n}\n");
    EXPECT_EQ(packets[1].type, QV_TALK_DATA_CAPTURED);
    EXPECT_EQ(audio.Count(QV_TALK_DATA_HEADER), 2U);
}

INSTANTIATE_TEST_SUITE_P(AudioType, TalkTone,
                         testing::Values(AudioCase{0, 3, 16000}, AudioCase{100, 2, 8000},
                                         AudioCase{2, 1, 8000}, AudioCase{5, 5, 16000}, AudioCase{6, 4, 8000},
                                         AudioCase{7, 9, 16000}, AudioCase{27, 27, 8000},
                                         AudioCase{99, 0, 16000}),
                         [](const auto& tested) { return std::to_string(tested.param.deviceType); });

TEST_F(Talk, RunsInRealTimeWithoutASoundCardAndKeepsItsVolume)
{
    const auto began = WPX_Clock::now();
    ASSERT_EQ(Start(R"({"AudioType": 2, "ClientType": 9})"), 0);
    const Json::Value statistics = host.Await(QV_MSG_TALK_STARTED, kWindow).AsJson();
    EXPECT_EQ(statistics.getMemberNames(),
              (std::vector<std::string>{"ClientNatType", "Err", "Mode", "Ret", "TalkType"}));
    EXPECT_EQ(statistics["Ret"], 1);
    // The address carries the device's audio type as given, 2, and not the stream type 1 that the
    // table above pairs with it. The client type 9 ends up as the last parameter.
    EXPECT_EQ(camera.Last(Route::Talk)["url"], "tts://192.0.2.9:9664/talk?dev=" + camera.Serial() +
                                                   "&chann=1&encodetype=2&authssn=token-1&cln=9");
    audio.Await(QV_TALK_DATA_RECEIVED, 5);
    // Five packets must not come faster than in 200 ms, so something other than a sound card has
    // to pace the talk.
    EXPECT_GE(WPX_Clock::now() - began, 200ms);

    for (int volume = -1; volume <= 101; ++volume)
    {
        ASSERT_EQ(QV_setVoiceTalkVolume_V17(0, volume), 0);
        // Values outside the range are accepted and clamped: -1 reads back as 0, and 101 as 100.
        ASSERT_EQ(QV_getVoiceTalkVolume_V17(0), std::clamp(volume, 0, 100));
    }

    EXPECT_EQ(QV_StopVoiceTalk_V17(0), 0);
    EXPECT_EQ(camera.Links(Route::Talk), 0);
    host.Await(QV_MSG_TALK_STOPPED, kWindow);
    // With the talk gone the volume reads -1, which tells a free id from a talk at volume 0.
    EXPECT_EQ(QV_getVoiceTalkVolume_V17(0), -1);
}

TEST_F(Talk, ListsTheDevicesIntoABufferOfAnySize)
{
    char list[8192];
    ASSERT_EQ(QV_GetVoiceTalkCapture_V17(list, sizeof(list)), 0);
    EXPECT_THAT(list, HasSubstr(R"({"CaptureList":[{"CaptureName":"null","Serial":0},)"));
    EXPECT_THAT(list, HasSubstr(R"("microphone")"));
    EXPECT_THAT(list, EndsWith("}\n"));
    ASSERT_EQ(QV_GetVoiceTalkPlay_V17(list, sizeof(list)), 0);
    EXPECT_THAT(list, EndsWith("}\n"));
    EXPECT_EQ(JsonOf(list)["Num"].asUInt(), JsonOf(list)["PlayList"].size());
    // A buffer of four bytes takes three characters and the terminator, and the call still
    // succeeds with the list cut short.
    ASSERT_EQ(QV_GetVoiceTalkPlay_V17(list, 4), 0);
    EXPECT_STREQ(list, "{\"N");
}

TEST_F(Talk, RefusedCredentialsAreFetchedAfreshOnceAndNeverLogged)
{
    const LogCapture log;
    // Three refusals are set but two requests are made, so it is the library that gives up after
    // one retry and not the camera that relents.
    camera.FailNext(Route::Talk, VOCRA_ERROR_CREDENTIALS, 3);
    Start("{}", R"({"TalkType": 1})");
    const Message failure = host.Await(QV_MSG_TALK_FAILED);
    EXPECT_EQ(failure.error, QV_ERROR_TALK_CREDENTIALS);
    EXPECT_EQ(failure.AsJson()["Ret"], 2);
    const auto requests = camera.Requests(Route::Talk);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_THAT(requests[0]["url"], EndsWith("authssn=token-1&cln=0&devProto=gb28181"));
    EXPECT_THAT(requests[1]["url"], EndsWith("authssn=token-2&cln=0&biz=NULL"));
    // The operation code is fetched again along with the token, once for each of the two requests.
    EXPECT_EQ(camera.Count(Call::OperationCode), 2);

    Start(R"({"Token": "the-device-token"})");
    host.Await(QV_MSG_TALK_STARTED);
    EXPECT_EQ(camera.Last(Route::Talk)["token"], "the-device-token");
    for (const std::string& secret :
         {std::string("token-1"), std::string("token-2"), std::string("the-device-token"), clientId})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

// The token callbacks cannot be unset, so this needs a process that has never registered the other one.
TEST(TalkToken, ComesFromTheHostsChannelCallbackWhenThatIsTheOnlyOne)
{
    // The process builds its servers, camera and host by hand, so the host can be told to register
    // no token callback before the channel one is set.
    InFreshProcess([] {
        const cameras::TestServers servers;
        const cameras::TestCamera camera;
        Host host({.tokens = TokenSource::None});
        // Static, because the callback must convert to a plain function pointer and cannot
        // capture.
        static std::string s_asked;
        QV_SetFnGetTkTokenCallBack(
            [](const char* serial, int channel, int businessType, char* out, void*) {
                s_asked =
                    std::string(serial) + "/" + std::to_string(channel) + "/" + std::to_string(businessType);
                snprintf(out, QV_TK_TOKEN_SIZE, "channel-token");
                return 0;
            },
            nullptr);

        Json::Value talkServer;
        talkServer["ttsIP"] = "192.0.2.9";
        ASSERT_EQ(QV_StartVoiceTalk_V17(kWindow, host.ClientId(),
                                        DeviceJson(camera, R"({"RealChannel": 3})").c_str(),
                                        ServerJson(talkServer.toStyledString()).c_str()),
                  0);
        host.Await(QV_MSG_TALK_STARTED, kWindow);
        EXPECT_EQ(camera.Last(Route::Talk)["token"], "channel-token");
        // The callback is asked for the device's serial, the channel 3 from the description, and
        // business type 6.
        EXPECT_EQ(s_asked, camera.Serial() + "/3/6");
    });
}

// A token of the device's own takes the fetched one's place, but the library fetches one all the same.
TEST(TalkToken, IsFetchedAlsoForADeviceThatGivesOne)
{
    InFreshProcess([] {
        const cameras::TestServers servers;
        const cameras::TestCamera camera;
        Host host;
        // The host's negative result is added to the token error base, so -7 arrives as base minus
        // 7. No talk request goes out, although the device has brought a token.
        QV_SetFnGetTokenCallBack([](const char*, int, char*, void*) { return -7; }, nullptr);

        Json::Value talkServer;
        talkServer["ttsIP"] = "192.0.2.9";
        ASSERT_EQ(QV_StartVoiceTalk_V17(kWindow, host.ClientId(),
                                        DeviceJson(camera, R"({"Token": "the-device-token"})").c_str(),
                                        ServerJson(talkServer.toStyledString()).c_str()),
                  0);
        EXPECT_EQ(host.Await(QV_MSG_TALK_FAILED, kWindow).error, QV_ERROR_BASE_TOKEN - 7);
        EXPECT_EQ(camera.Count(Route::Talk), 0);
    });
}

TEST_F(Talk, AFailedStartSaysWhyAndLeavesNoLink)
{
    // These starts are accepted with 0 and fail later by message. A failing assertion leaves just
    // this lambda, and the test goes on with the next case.
    const auto expectFailure = [&](int error, std::string_view device = "{}",
                                   std::string_view server = "{}") {
        ASSERT_EQ(Start(device, server), 0);
        EXPECT_EQ(host.Await(QV_MSG_TALK_FAILED, kWindow).error, error);
        EXPECT_TRUE(camera.AwaitLinks(Route::Talk, 0));
    };
    expectFailure(QV_ERROR_TALK_PARAMETER, R"({"Token": ")" + std::string(1000, 't') + "\"}");
    camera.FailNext(Route::Talk, 7);
    expectFailure(QV_ERROR_BASE_TALK + 7);
    // One request in all: the oversized token was rejected before anything was sent, and error 7
    // is not retried as refused credentials are.
    EXPECT_EQ(camera.Count(Route::Talk), 1);
    // Device names are matched with their case, so the capital letter makes this one unknown. The
    // next case names a known device whose file is missing.
    expectFailure(QV_ERROR_AUDIO_DEVICE, "{}", R"({"Capture": "Microphone"})");
    fs::remove(microphone);
    expectFailure(QV_ERROR_AUDIO_DEVICE, "{}", R"({"Capture": "microphone"})");
    clientId = std::string(1024, 'c');
    expectFailure(QV_ERROR_TALK_PARAMETER);

    // A broken description fails the call itself. On an id that earlier starts have used it also
    // brings a stopped message, and the stop below finds no talk.
    EXPECT_EQ(QV_StartVoiceTalk_V17(kWindow, "client", "{", "{}"), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_JSON_PARSE);
    host.Await(QV_MSG_TALK_STOPPED, kWindow);
    EXPECT_EQ(QV_StopVoiceTalk_V17(0), -1);
}

// The id that the call took and freed again serves the next talk, which hears only its own messages.
TEST_F(Talk, ADescriptionThatCannotBeReadOnAFreeIdFailsTheCallAlone)
{
    EXPECT_EQ(QV_StartVoiceTalk_V17(kWindow, "client", "{", "{}"), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_JSON_PARSE);
    ASSERT_EQ(Start(), 0);
    host.Await(QV_MSG_TALK_STARTED, kWindow);
    EXPECT_THAT(host.Types(kWindow), ElementsAre(QV_MSG_TALK_STARTED));
}

TEST_F(Talk, StartsAlthoughTheOperationCodeIsRefused)
{
    camera.FailNext(Call::OperationCode, CORVA_ERROR_CONNECT_REFUSED, cameras::kAlways);
    Start();
    host.Await(QV_MSG_TALK_STARTED);
    // A failure message does not have to end the talk: here it reports the operation code, and the
    // start goes on to succeed.
    EXPECT_THAT(host.Types(kWindow), ElementsAre(QV_MSG_TALK_FAILED, QV_MSG_TALK_STARTED));
}

TEST_F(Talk, AStopWhileTheOperationCodeIsFetchedKeepsTheRequestFromGoingOut)
{
    // The stop is called from the camera's handler, so it falls between the fetch of the code and
    // the talk request that would follow it.
    camera.OnRequest(Call::OperationCode, [] { QV_StopVoiceTalk_V17(0); });
    Start();
    EXPECT_EQ(host.AwaitJumping(100ms, QV_MSG_TALK_FAILED).error, QV_ERROR_STOPPED);
    host.Await(QV_MSG_TALK_STOPPED);
    EXPECT_EQ(camera.Count(Route::Talk), 0);
}

TEST_F(Talk, IsEncryptedOnlyWithTheCapabilityAndAKeyThatDecodes)
{
    // Each row ends with the public key and version that the camera must receive, joined. The
    // first gives "key2", as version 258 arrives as 2, its low byte. The second row lacks
    // capability 3 and the third has a key that is not Base64, so neither sends anything.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"({"SupportECDH": "1,3"})", R"({"PublicKey": "a2V5", "PublicKeyVer": 258})", "key2"},
        {R"({"SupportECDH": "1,2"})", R"({"PublicKey": "a2V5"})", ""},
        {R"({"SupportECDH": "3"})", R"({"PublicKey": "not Base64"})", ""},
    };
    for (const auto& [device, server, expected] : cases)
    {
        Start(device, server);
        host.Await(QV_MSG_TALK_STARTED);
        EXPECT_EQ(camera.Last(Route::Talk)["publicKey"] + camera.Last(Route::Talk)["keyVersion"], expected);
        Quickly(&QV_StopVoiceTalk_V17);
    }
}

TEST_F(Talk, ASilentCameraIsGivenUpAndTheNextTalkWorks)
{
    Start();
    audio.Await(QV_TALK_DATA_RECEIVED);
    camera.Silence(Route::Talk);
    const auto silenced = WPX_Clock::now();
    host.AwaitJumping(200ms, QV_MSG_TALK_STOPPED, kWindow);
    // The camera must have been silent for at least 14 seconds of the jumped clock before the talk
    // is given up; a short pause must not end it.
    EXPECT_GE(WPX_Clock::now() - silenced, 14s);
    EXPECT_EQ(camera.Links(Route::Talk), 0);

    ASSERT_EQ(Start(), 0);
    // The packets of the first talk are still in the list, so this waits for new ones.
    audio.AwaitMore(QV_TALK_DATA_RECEIVED);
    camera.Cut(Route::Talk);
    EXPECT_EQ(host.Await(QV_MSG_TALK_STOPPED).error, QV_ERROR_BASE_TALK + int{VOCRA_ERROR_CLOSED_BY_DEVICE});
    host.AwaitJumping(100ms, QV_MSG_TALK_STOPPED);
    Quickly(&QV_FreeVoiceSession_V17);
    host.Finish();
    // Three stopped messages were awaited above. The library finishes before the count is taken,
    // so that the last of them is included.
    EXPECT_EQ(host.Received(QV_MSG_TALK_STOPPED).size(), 4U);
}

TEST_F(Talk, ASecondStartThatOvertakesTheFirstLeavesOneTalk)
{
    // Both requests wait in the camera until both starts are accepted, so neither talk is complete
    // when the other begins. The event stays set and lets both through.
    WPX_Event bothAccepted;
    camera.OnRequest(Route::Talk, [&] { bothAccepted.Wait(); });
    ASSERT_EQ(Start("{}", "{}", kWindow + 1), 0);
    EXPECT_EQ(Start(), 0);
    bothAccepted.Set();
    // Two started messages reach the window of the second start and none that of the first, while
    // one link remains.
    host.Await(QV_MSG_TALK_STARTED, kWindow);
    host.Await(QV_MSG_TALK_STARTED, kWindow);
    EXPECT_EQ(camera.Links(Route::Talk), 1);
    EXPECT_THAT(host.Types(kWindow + 1), IsEmpty());
}

TEST_F(Talk, CanBeFreedAtAnyMoment)
{
    // The pauses run 0, 50, 150, 350 microseconds and so on up to about 102 ms, twelve rounds in
    // all, dense at the beginning where the start goes through its steps.
    for (auto moment = 0us; moment < 200ms; moment = moment * 2 + 50us)
    {
        ASSERT_EQ(Start(), 0);
        std::this_thread::sleep_for(moment);
        Quickly(&QV_FreeVoiceSession_V17);
        EXPECT_EQ(camera.Links(Route::Talk), 0);
    }
}

TEST_F(Talk, AStopFromItsOwnCallbackDoesNotWaitForItselfAndKeepsTheId)
{
    std::atomic<bool> asked = false;
    std::atomic<bool> answered = false;
    // Acts on the first packet alone. Both calls come from the callback that an ordinary stop
    // would wait for, so they must return without waiting.
    audio.OnPacket([&](const Packet&) {
        if (asked.exchange(true))
            return;
        EXPECT_EQ(QV_StopVoiceTalk_V17(0), 0);
        EXPECT_EQ(QV_FreeVoiceSession_V17(0), 0);
        answered = true;
    });
    Start();
    host.Await(QV_MSG_TALK_STOPPED);
    ASSERT_TRUE(Eventually([&] { return answered.load(); }));
    // A volume of 0 and not -1 shows that the id still exists after the free from the callback.
    // The free from the test's own thread then removes it.
    EXPECT_EQ(QV_getVoiceTalkVolume_V17(0), 0) << "the id was freed";
    Quickly(&QV_FreeVoiceSession_V17);
    host.Await(QV_MSG_TALK_STOPPED);
    EXPECT_EQ(QV_getVoiceTalkVolume_V17(0), -1);
    // The packet handler refers to the two local flags, so the library finishes before they go.
    host.Finish();
}

TEST_F(Talk, IsRefusedToTheHandlerOnceTheLibraryFinishes)
{
    ASSERT_EQ(Start(), 0);
    host.Await(QV_MSG_TALK_STARTED);
    std::atomic<bool> stopped = false;
    std::atomic<int> restart = 0;
    std::atomic<int> error = 0;
    // Tries to start a new talk from the stopped message that the finish sends. This must fail, or
    // a talk would begin in a library that is shutting down.
    host.OnMessage([&](const Message& message) {
        if (message.type != QV_MSG_TALK_STOPPED)
            return;
        restart = Start();
        error = QV_GetLastError();
        stopped = true;
    });

    host.Finish();
    // Removes the handler before the locals it refers to are destroyed.
    host.OnMessage({});
    EXPECT_TRUE(stopped);
    EXPECT_EQ(restart, -1);
    EXPECT_EQ(error, QV_ERROR_NO_RESOURCE);
    EXPECT_EQ(camera.Count(Route::Talk), 1);
    EXPECT_EQ(camera.Links(Route::Talk), 0);
}

// The test runs twice, as the first process and as the second; files tell each how far the other has come.
TEST_F(Talk, IsRefusedToASecondProcessWhileItRuns)
{
    const auto reached = [](const char* step) { return fs::exists(HomeFolder() / step); };
    const auto reach = [](const char* step) { WriteFile(HomeFolder() / step, ""); };
    const auto await = [&](const char* step) { return Eventually([&] { return reached(step); }); };

    if (reached("first started"))
    {
        // Said once this process has its library running. A start of the library clears the shared
        // mark, so the first process may begin its talk only after this.
        reach("second started");
        ASSERT_TRUE(await("talking"));
        EXPECT_EQ(Start(), QV_TALK_START_BUSY);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_TALK_RUNNING);
        reach("refused");
        ASSERT_TRUE(await("stopped"));
        EXPECT_EQ(Start(), 0);
        host.Await(QV_MSG_TALK_STARTED);
        return;
    }

    // Written before the second process is launched, which takes the branch above because it finds
    // this file.
    reach("first started");
    Process second({"/proc/self/exe", "--gtest_filter=Talk.IsRefusedToASecondProcessWhileItRuns"});
    ASSERT_TRUE(await("second started"));
    Start();
    host.Await(QV_MSG_TALK_STARTED);
    reach("talking");
    ASSERT_TRUE(await("refused"));
    Quickly(&QV_StopVoiceTalk_V17);
    reach("stopped");
    // The exit code carries the result of the checks made in the second process.
    EXPECT_EQ(second.Wait(), 0);
}

// The processes share one mark of a running talk, which none of them owns. The test runs as the first
// process, and again as each of the others, which talk; files tell each how far the other has come.
TEST_F(Talk, SharesTheMarkOfARunningTalkWithOtherProcessesThatMayClearIt)
{
    const fs::path steps = HomeFolder() / "talk steps";
    const auto reached = [&](const char* step) { return fs::exists(steps / step); };
    const auto reach = [&](const char* step) { WriteFile(steps / step, ""); };
    const auto await = [&](const char* step) { return Eventually([&] { return reached(step); }); };

    if (reached("talker wanted"))
    {
        // Removes the request that made this process a talker, so that it serves one launch.
        fs::remove(steps / "talker wanted");
        EXPECT_EQ(callbackSet, 0);
        ASSERT_EQ(Start(), 0);
        host.Await(QV_MSG_TALK_STARTED);
        audio.Await(QV_TALK_DATA_RECEIVED);
        reach("talking");
        // The first process decides how the talker ends: by freeing its talk in order, or by
        // leaving at once with its mark still set.
        ASSERT_TRUE(Eventually([&] { return reached("free") || reached("exit"); }));
        if (reached("exit"))
            std::exit(testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS); // without QV_FiniLib
        Quickly(&QV_FreeVoiceSession_V17);
        reach("freed");
        ASSERT_TRUE(await("end"));
        return;
    }

    // Files left over from an earlier run would send the processes ahead of each other.
    fs::remove_all(steps);
    fs::create_directories(steps);
    const auto startTalker = [&] {
        // Clears the steps of the previous talker before the new one is launched. The function
        // returns once that one talks, so the mark is then set by it.
        for (const char* step : {"talking", "free", "freed", "exit", "end"})
            fs::remove(steps / step);
        reach("talker wanted");
        auto talker = std::make_unique<Process>(std::vector<std::string>{
            "/proc/self/exe",
            "--gtest_filter=Talk.SharesTheMarkOfARunningTalkWithOtherProcessesThatMayClearIt"});
        EXPECT_TRUE(await("talking"));
        return talker;
    };

    // A talker that ends without finishing leaves the mark set, and a free without a talk does not clear it.
    std::unique_ptr<Process> talker = startTalker();
    reach("exit");
    EXPECT_EQ(talker->Wait(), 0);
    EXPECT_EQ(Start(), QV_TALK_START_BUSY);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_TALK_RUNNING);
    EXPECT_EQ(QV_FreeVoiceSession_V17(0), 0);
    EXPECT_EQ(Start(), QV_TALK_START_BUSY);

    // The next start of the library clears it, in this process as in a new one, which may then talk too.
    host.Finish();
    host.Start();
    ASSERT_EQ(Start(), 0);
    host.Await(QV_MSG_TALK_STARTED);
    // A volume other than 0 lets the later reading of 0 show that this talk can no longer be
    // reached.
    ASSERT_EQ(QV_setVoiceTalkVolume_V17(0, 50), 0);
    // The new process clears this talk's mark when its library starts and sets its own, so even
    // this process is refused a start and a callback.
    talker = startTalker();
    EXPECT_EQ(Start(), QV_TALK_START_BUSY);
    EXPECT_EQ(SetCallback(), QV_TALK_CALLBACK_BUSY);

    // The other's free clears it while this talk still runs, whose volume then cannot be reached.
    reach("free");
    ASSERT_TRUE(await("freed"));
    EXPECT_EQ(QV_getVoiceTalkVolume_V17(0), 0);
    EXPECT_EQ(SetCallback(), 0);
    // The talk itself goes on: sound still arrives although its mark is gone.
    audio.AwaitMore(QV_TALK_DATA_RECEIVED);
    reach("end");
    EXPECT_EQ(talker->Wait(), 0);
    Quickly(&QV_StopVoiceTalk_V17);

    // A talk that fails here clears the mark that another has set.
    WPX_Event answer;
    // Keeps this start waiting in the camera while the other process begins to talk, so the
    // failure comes after the other's mark is set.
    camera.OnRequest(Route::Talk, [&] { answer.Wait(); });
    camera.FailNext(Route::Talk, 7);
    ASSERT_EQ(Start(), 0);
    talker = startTalker();
    EXPECT_EQ(Start(), QV_TALK_START_BUSY);
    answer.Set();
    host.Await(QV_MSG_TALK_FAILED);
    // Accepted although the other process still talks, as the failure above has cleared the mark
    // for both.
    EXPECT_EQ(Start(), 0);
    host.Await(QV_MSG_TALK_STARTED);
    reach("exit");
    EXPECT_EQ(talker->Wait(), 0);
    Quickly(&QV_StopVoiceTalk_V17);
    fs::remove_all(steps);
}
