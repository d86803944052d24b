/*
 * Makes random calls into the library on a session that other threads use as well. TakeAnyAction
 * is the way in: it picks an entry of kActions, by weight or from the round's habits, and runs its
 * function with the Turn, which carries the scene, the tally and the session number. The functions
 * draw their arguments from the scene and the thread's dice, and keep no state of their own
 * between calls, so several threads can run the same one at once. A refused call is simply
 * dropped, while some successes go to the tally as proof that the run did real work.
 */
#include "stress/Actions.h"

#include "host/Host.h"
#include "stress/Dice.h"

#include <json/writer.h>
#include <wpx.h>

#include <thread>

namespace {
constexpr const char* kClient = "stress-client";
// Watch looks this often, 5 ms apart, so a play that shows nothing costs it about 50 ms.
constexpr int kLooks = 10;
// Transfer rolls a slot from 0 to 3 and ignores what the start calls return, so the slot it asks
// about or stops may belong to another thread's transfer, or to none.
constexpr int kSlots = 4;
constexpr int kShortestCachedRange = 30;
constexpr const char* kServerInfo = R"(<ServerInfo><Server type="VTDU" ip="192.0.2.10" port="8554"/>
    <Server type="STUN" ip="192.0.2.30" port="6002"/><Server type="STUN" ip="192.0.2.31" port="6002"/>
    </ServerInfo>)";

void* AnyWindow()
{
    return OneIn(4) ? nullptr : kOffScreenWindow;
}

// The switches are rolled anew for each call, so two plays of one camera seldom agree on them: the
// seven flags alone give 128 combinations.
std::string AnyDevice(const Turn& turn)
{
    Json::Value options = JsonOf(R"({"Command": "UP", "Action": "START", "DefenseType": "Global"})");
    for (const char* flag : {"P2PSwitch", "OldP2PSwitch", "RetryNewP2P", "useProxyVTDU", "noEncryptViaProxy",
                             "SupportSeek2Playback", "StreamAuthType"})
        options[flag] = Roll(2);
    options["P2PVer"] = AnyOf({2, 3});
    options["V3Playback"] = OneIn(2);
    options["VtduTimeLimit"] = OneIn(10) ? 2 : 0;
    return DeviceJson(turn.scene.AnyCamera(), options.toStyledString());
}

std::string AnyCloudFile(const Turn& turn, int seconds = 1)
{
    const cameras::Recording range = Scene::AnyRange(seconds);
    Json::Value options(Json::objectValue);
    // The offset goes along in one call of five and the file name in three of four, so the library
    // also meets requests that lack one or both.
    if (OneIn(5))
        options["Offset"] = range.start;
    if (!OneIn(4))
        options["FileName"] = turn.scene.AnyOutputFile();
    options["FileId"] = Json::nullValue;
    return CloudFileJson(turn.scene.AnyCamera(), range, options.toStyledString());
}

// The host mostly stops a play before the next, as it should.
void MostlyStop(const Turn& turn)
{
    if (!OneIn(8))
        QV_Stop_V17(turn.session);
}

void PlayDevice(const Turn& turn)
{
    const cameras::Recording range = Scene::AnyRange();
    // Half of the plays are live. The others fall on five entries, two of them plain playback,
    // which thus gets 2 plays of 10 and each remaining type 1 of 10.
    const int type = OneIn(2) ? QV_PLAY_LIVE
                              : AnyOf({QV_PLAY_PLAYBACK, QV_PLAY_PLAYBACK, QV_PLAY_CACHED_PLAYBACK,
                                       QV_PLAY_DOWNLOAD, QV_PLAY_P2P_DOWNLOAD});
    MostlyStop(turn);
    // The 1 is added because Roll stops one short of its argument, and QV_ROUTE_PRE_CONNECTION
    // itself must be reachable. The strings behind c_str() are temporaries, which live until the
    // call has returned.
    QV_Play_V17(turn.session, AnyWindow(), kClient, type, AnyDevice(turn).c_str(), ServerJson().c_str(),
                range.start.c_str(), range.stop.c_str(), Roll(QV_ROUTE_PRE_CONNECTION + 1));
}

void PlayOther(const Turn& turn)
{
    const std::string port = std::to_string(turn.scene.Older().Port());
    const std::string url = std::string(AnyOf({"Kestra", "Efile"})) + "://127.0.0.1:" + port +
                            ":127.0.0.1:lan:" + port + ":3:4711:1:1:77:192.0.2.50:6800?8000&owner&4711";
    const cameras::Recording range = Scene::AnyRange();
    MostlyStop(turn);
    // Of six turns, three go to a cloud replay, two to a file and one to the URL: half pass the
    // first test, and two thirds of the rest pass the second.
    if (OneIn(2))
        QV_StartCloudReplay(turn.session, AnyWindow(), CloudServerJson().c_str(), AnyCloudFile(turn).c_str());
    else if (!OneIn(3))
        QV_PlayFile(turn.session, turn.scene.AnyVideoFile().c_str(), Roll(1000), kOffScreenWindow, "");
    else
        QV_Play(turn.session, url.c_str(), Credentials("owner", kFactoryPassword).c_str(), 0, AnyWindow(),
                range.start.c_str(), range.stop.c_str(), kServerInfo,
                AnyOf({QV_URL_ROUTE_AUTO, QV_URL_ROUTE_DIRECT, QV_URL_ROUTE_RELAY, QV_URL_ROUTE_P2P}));
}

void Stop(const Turn& turn)
{
    // AnyOf deduces one pointer type from the list, so a function can join it only if its
    // signature is the same as the others'.
    AnyOf({QV_Stop, QV_Stop_V17, QV_FreeSession})(turn.session);
}

void Steer(const Turn& turn)
{
    // Of 45 turns, 15 call QV_VantrelCtrl with a number from 0 to 7, one restarts the play and 29
    // go to the list. There QV_Resume stands three times, so that resumes outnumber pauses.
    if (OneIn(3))
        QV_VantrelCtrl(turn.session, Roll(8), Scene::AnyRange().start.c_str(), 0);
    else if (OneIn(30))
        QV_ReStartPlay(turn.session);
    else
        AnyOf({QV_Pause, QV_Resume, QV_Resume, QV_Resume, QV_Slow, QV_FrameForward})(turn.session);
}

void Seek(const Turn& turn)
{
    const cameras::Recording range = Scene::AnyRange();
    // A quarter of the turns pass QV_SetDecPos a number from 0 to 1499, half go to QV_Seek and a
    // quarter to QV_ChangeRange.
    const int result = OneIn(4) ? QV_SetDecPos(turn.session, Roll(1500))
                                : AnyOf({QV_Seek, QV_Seek, QV_ChangeRange})(turn.session, range.start.c_str(),
                                                                            range.stop.c_str());
    turn.tally.AddIf(result == 0, Work::Seek);
}

void Record(const Turn& turn)
{
    const std::string path = turn.scene.AnyOutputFile();
    // Only a started recording counts as work. Switching and stopping get a quarter of the turns
    // each, and may come while nothing is being saved.
    if (OneIn(2))
        turn.tally.AddIf(QV_StartSave(turn.session, path.c_str(), AnyOf({QV_PACK_MP4, QV_PACK_PS})) == 0,
                         Work::Recording);
    else if (OneIn(2))
        QV_SwitchFile(turn.session, path.c_str());
    else
        QV_StopSave(turn.session);
}

void Snapshot(const Turn& turn)
{
    // Null at first because the free below runs on both paths, and a capture into a file never
    // writes this pointer.
    unsigned char* picture = nullptr;
    int size = 0;
    const int result = OneIn(2) ? QV_JPEGCapture(turn.session, turn.scene.AnyOutputFile().c_str())
                                : QV_JPEGCaptureEx(turn.session, &picture, &size);
    QV_JPEGCaptureExFree(picture);
    turn.tally.AddIf(result == 0, Work::Snapshot);
}

// Gives the play a moment to show a picture, which the actions on it would seldom meet by chance.
void Watch(const Turn& turn)
{
    int time[6];
    // The first look that returns 0 ends the wait, and so does the tenth without success. The
    // three actions follow either way, so they also reach plays that show nothing.
    for (int look = 0; look < kLooks && QV_GetOSDTime(turn.session, time) != 0; ++look)
        std::this_thread::sleep_for(5ms);
    Snapshot(turn);
    Record(turn);
    Seek(turn);
}

void Inspect(const Turn& turn)
{
    // Three queries write to this one buffer in turn, which does no harm as nobody reads the
    // answers. The calls are here to run beside threads that change or free the session.
    int numbers[6];
    unsigned rates[2];
    uint64_t total = 0;
    char id[QV_OPERATION_ID_SIZE];
    QV_GetPictureSize(turn.session, &numbers[0], &numbers[1]);
    QV_GetOSDTime(turn.session, numbers);
    QV_GetSpecificTime(turn.session, numbers, AnyOf({QV_TIME_START, QV_TIME_END}));
    QV_StreamInfo(turn.session, &rates[0], &rates[1], &total);
    QV_GetPlayOperationId(turn.session, id);
    QV_GetPlayedTime(turn.session);
    QV_GetRecordFileSize(turn.session);
    QV_GetScale(turn.session);
    QV_GetVolume(turn.session);
}

void Present(const Turn& turn)
{
    const QV_Rect corner = {0, 0, 32, 32};
    AnyOf({QV_OpenSound, QV_CloseSound, QV_RefreshPlay})(turn.session);
    QV_SetVolume(turn.session, Roll(UINT16_MAX));
    QV_SetSessionId(turn.session, "stress");
    if (OneIn(2))
        QV_ResetPlayWnd(turn.session, AnyWindow());
    else
        QV_SetDisplayRegion(turn.session, Roll(2), &corner, kOffScreenWindow, OneIn(2));
}

void Search(const Turn& turn)
{
    const cameras::Recording range = Scene::AnyRange();
    const std::string url =
        "fileSearch://192.0.2.20:6500:owner:80716/x://4711:1:0:" + range.start + ":" + range.stop;
    if (OneIn(4))
        QV_StopSearch(turn.session);
    else if (OneIn(4))
        QV_StartSearch(turn.session, url.c_str(), "search");
    else
        QV_StartSearch_V17(turn.session, kClient, AnyOf({QV_SEARCH_BY_TIME, QV_SEARCH_BY_MONTH}),
                           AnyDevice(turn).c_str(), ServerJson().c_str(), range.start.c_str(),
                           range.stop.c_str());
}

void FetchCover(const Turn& turn)
{
    const std::string request =
        DeviceJson(turn.scene.AnyCamera(), R"({"RelayIp": "192.0.2.50", "RelayPort": 7760, "Ticket": "ticket",
            "PublicKey": "key", "StartTime": "2024-01-05 10:00:00", "EndTime": "2024-01-05 10:01:00",
            "Reconnect": )" + std::to_string(Roll(2)) +
                                               "}");
    // A quarter of the turns disconnect. The double entry gives QV_GetlocalRecordCover half of the
    // others, which is 3 turns of 8.
    if (OneIn(4))
        QV_LocalRecordCoverDisconnect(turn.session);
    else
        AnyOf({QV_GetlocalRecordCover, QV_GetlocalRecordCover, QV_GetlocalRecordCoverEx,
               QV_LocalRecordCoverConnect})(turn.session, request.c_str());
}

void MakeCover(const Turn& turn)
{
    char path[PATH_MAX];
    int length = sizeof(path);
    QV_GetCorverFormLocalVideo(turn.scene.AnyVideoFile().c_str(), path, &length);
}

void FillCache(const Turn& turn)
{
    const cameras::Recording range = Scene::AnyRange(kShortestCachedRange);
    // One roll settles the record type, its JSON and the server's JSON, so the three agree.
    // Separate rolls would mix cloud and device in three calls of four.
    const bool cloud = OneIn(2);
    QV_SetNextRecordInfo(turn.session, kClient, cloud ? QV_RECORD_IN_CLOUD : QV_RECORD_ON_DEVICE,
                         (cloud ? AnyCloudFile(turn, kShortestCachedRange) : AnyDevice(turn)).c_str(),
                         (cloud ? CloudServerJson() : ServerJson()).c_str(), range.start.c_str(),
                         range.stop.c_str());
}

void DownloadIntoSession(const Turn& turn)
{
    if (OneIn(2))
        QV_StartDownloadCloudFile_V17(turn.session, CloudServerJson().c_str(), AnyCloudFile(turn).c_str());
    else
        QV_StopDownloadCloudFile_V17(turn.session);
}

void Transfer(const Turn& turn)
{
    int ended = 0;
    int progress = 0;
    // The length runs from 0 to 29,999, so an upload without any bytes occurs too.
    const std::string data(Roll(30'000), 'u');
    const int slot = Roll(kSlots);
    // Asked before this turn starts or stops anything, so a success belongs to a transfer that an
    // earlier call set going. One transfer may be counted several times.
    turn.tally.AddIf(QV_GetDownloadStatus(slot, &ended, &progress) == 0 && progress > 0, Work::Download);
    // Half of the turns stop the slot. The upload gets 1/2 × 1/3, a sixth, and the two downloads
    // share the remaining third equally.
    if (OneIn(2))
        QV_StopDownload(slot);
    else if (OneIn(3))
        QV_StartCloudUpload(CloudServerJson().c_str(),
                            R"({"Session": "s", "FileId": "upload", "FileType": 1})", data.data(),
                            static_cast<int>(data.size()));
    else if (OneIn(2))
        QV_StartCloudDownload(CloudServerJson().c_str(), AnyCloudFile(turn).c_str());
    else
        QV_StartDownload(turn.scene.DownloadUrl().c_str(), nullptr, turn.scene.AnyOutputFile().c_str(),
                         nullptr);
}

void PreConnect(const Turn& turn)
{
    if (OneIn(3))
        QV_StopPreConnection(turn.session);
    else
        turn.tally.AddIf(QV_StartPreConnection(turn.session, kClient, AnyDevice(turn).c_str(),
                                               ServerJson().c_str(), nullptr) == 0,
                         Work::PreConnection);
}

void Talk(const Turn& turn)
{
    // Talk uses session 0 whatever the turn's session is, so that all threads meet in one
    // conversation. Another thread may free it between any two of these calls.
    QV_setVoiceTalkVolume_V17(0, QV_getVoiceTalkVolume_V17(0));
    if (OneIn(3))
        AnyOf({QV_StopVoiceTalk_V17, QV_FreeVoiceSession_V17})(0);
    else
        QV_StartVoiceTalk_V17(0, kClient, AnyDevice(turn).c_str(),
                              ServerJson(R"({"ttsIP": "192.0.2.9", "ttsPort": 9664})").c_str());
}

void Command(const Turn& turn)
{
    // QV_PTZCtrl fills three of the ten entries and so gets 30 commands of 100. The camera asked
    // for its format progress below is drawn afresh, and need not be the one commanded here.
    AnyOf({QV_DevDefence_V17, QV_DevUpgrade_V17, QV_SetAlarmSound, QV_PTZCtrl, QV_PTZCtrl, QV_PTZCtrl,
           QV_PTZPresetCtrl, QV_DisplayCtrl, QV_SetSwitchEnable,
           QV_FormatDisk_V17})(kClient, AnyDevice(turn).c_str(), ServerJson().c_str());
    QV_GetFormatProgress_V17(turn.scene.AnyCamera().Serial().c_str());
}

void ConfigureOlder(const Turn& turn)
{
    const std::string url = "KestraConfig://127.0.0.1:" + std::to_string(turn.scene.Older().Port()) +
                            ":owner:" + kFactoryPassword + ":4711:cmd";
    char answer[256];
    QV_GetFormatProgress(url.c_str(), 0, nullptr);
    if (OneIn(2))
        QV_GetDevConfigInfo(turn.scene.Older().Url("/deviceInfo").c_str(), nullptr, answer, sizeof(answer));
    else if (OneIn(2))
        QV_SetDevDefense(url.c_str(), "Global", 1, nullptr);
    else
        QV_FormatDisk(url.c_str(), 0, nullptr);
}

void UseServices(const Turn& turn)
{
    const ClearCacheParam everything = {};
    char text[QV_HDSIGN_SIZE] = "";
    // Wrapping each call in a lambda builds its arguments only if it is the one chosen. The
    // captured references hold because the call is made before this function returns.
    const std::function<int()> services[] = {
        [&] { return QV_CheckDeviceDirect(kClient, AnyDevice(turn).c_str(), ServerJson().c_str()); },
        [&] { return QV_ClearDeviceCacheInfo(&everything); },
        [&] { return QV_SetSpecialInfo(kServerInfo, QV_SPECIAL_INFO_SERVERS); },
        [&] { return QV_GetClientInternetIP(text); },
        [&] { return QV_GetHDSign(text); },
        [&] { return QV_SetDevPwd_V16("4711", "owner", kFactoryPassword); },
        [&] { return QV_GetDevPwd_V16("4711", "owner", text); },
        [&] { return QV_GetLocalSoundConfig("STRESS001", "1", kUserName, text, sizeof(text)); },
        [&] {
            return QV_SetP2PV3ConfigInfo(R"({"secret": {"data": "[1,2]", "saltIndex": 3, "version": 2}})");
        },
        [&] { return QV_SetDisplayBuf(Roll(20)); }};
    services[Roll(std::size(services))]();
}

struct Action
{
    void (*take)(const Turn&);
    int weight;
    // Set for an action that must not run in a callback of its own session. TakeAnyAction checks
    // nothing but this flag, so a new action of that kind has to carry it.
    bool waitsForOwnStream = false;
};

// The weights add up to 107, so PlayDevice comes up in about 9 picks of 100 and MakeCover in about
// 1. Weights need no fixed sum, as AnyAction adds them up itself.
constexpr Action kActions[] = {
    {PlayDevice, 10}, {PlayOther, 4},        {Stop, 4},        {Steer, 10, true}, {Seek, 7, true},
    {Record, 10},     {Snapshot, 6},         {Watch, 8, true}, {Inspect, 8},      {Present, 6},
    {Search, 3},      {FetchCover, 3, true}, {MakeCover, 1},   {FillCache, 4},    {DownloadIntoSession, 2},
    {Transfer, 6},    {PreConnect, 3, true}, {Talk, 3},        {Command, 3},      {ConfigureOlder, 2},
    {UseServices, 4}};

const Action& AnyAction()
{
    int total = 0;
    const Action* chosen = kActions;
    for (const Action& action : kActions)
    {
        // Each entry replaces the choice so far with a chance of its weight over the total up to
        // and including it. PlayDevice is taken for certain, as Roll(10) is below 10; PlayOther
        // then replaces it in 4 cases of 14. At the end every entry has been chosen in proportion
        // to its weight. The first weight must not be 0, or Roll would divide by zero.
        if (Roll(total += action.weight) < action.weight)
            chosen = &action;
    }
    return *chosen;
}
} // namespace

std::vector<size_t> AnyHabits()
{
    std::vector<size_t> habits(1 + Roll(3));
    // The subtraction yields an index because AnyAction returns a reference into kActions and not
    // a copy. One index may be drawn twice, which makes that habit stronger.
    for (size_t& habit : habits)
        habit = &AnyAction() - kActions;
    return habits;
}

void TakeAnyAction(const Turn& turn, const std::vector<size_t>& habits, bool inOwnCallback)
{
    // The test for an empty list has to come first, since Roll(0) would divide by zero.
    const Action& action = habits.empty() || OneIn(2) ? AnyAction() : kActions[habits[Roll(habits.size())]];
    // A turn left out here is not replaced by another action, and does not count as a call.
    if (inOwnCallback && action.waitsForOwnStream)
        return;
    action.take(turn);
    turn.tally.Add(Work::Call);
}
