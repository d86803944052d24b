// Every export, with what a careless host may pass: its result, and the last error that it leaves.
#include "host/Host.h"
#include "support/Folders.h"
#include "support/Process.h"
#include "support/Waiting.h"

#include <algorithm>
#include <regex>
#include <set>

namespace {
// What the last error is before each call, and so after one that sets no code.
constexpr int kUntouched = QV_ERROR_WRONG_ORDER;
// Left for example by a null pointer, an empty client id or a session index outside the range.
// JSON that cannot be parsed mostly has its own code, and an index in range without a session
// usually leaves kUntouched.
constexpr int kBad = QV_ERROR_BAD_ARGUMENT;
// Inside the range, but with nothing behind it. The download cases use it as well, as the number
// of a download that was not started.
constexpr int kEmptySlot = 5;
// Reaches the host added to QV_ERROR_BASE_PLAYER, as the case of QV_ResetPlayWnd with a good
// session expects. The player's codes thus keep a range of their own in the last error.
constexpr int kPlayerPortNotOpen = 2; // the player's own code

// One call with what it must return and leave behind. The tables are plain data, so a new export
// needs a row in one of them and no new test.
struct Case
{
    // The source text of the call, made by the macro. It names the case in a failure, and the
    // coverage test looks for export names in it. A call through a helper such as PlayEx or
    // ClearCache therefore does not count for its export, which needs another row that names it.
    const char* text;
    // The call is evaluated anew each time it runs, with the session index of that run. What it
    // builds on the way, such as the PlayExInfo held by a unique_ptr, lives until the call has
    // returned.
    std::function<double(int session)> call;
    // A double, so that one field can hold the results of exports with different numeric types.
    // The values in the tables, such as -1 and 0xFFFF, are exact in it.
    double result;
    // The last error expected after the call; kUntouched stands for a call that sets none.
    int error;
};

// `s` is the session index.
#define CASE(call, result, error)                                                                            \
    Case                                                                                                     \
    {                                                                                                        \
#call, []([[maybe_unused]] int s) -> double { return call; }, result, error                          \
    }
// The usual answer for an empty slot: -1 and no code. The four rows written with CASE in the
// session table differ from it: freeing an empty slot and setting its buffer size succeed, the
// volume is 0xFFFF, and QV_SetDecPos reports a bad argument.
#define SESSION_CASE(call) CASE(call, -1, kUntouched)

// Places for the exports to write to, shared by the rows. They stand at file scope because the
// lambdas of the macro capture nothing. Being valid, they make sure that a refusal is due to the
// session or to another argument.
char g_buffer[256];
// Some rows pass this array for two outputs of one call, as with QV_GetPictureSize; that does no
// harm, since no test reads the contents.
int g_numbers[6];
unsigned g_rate;
uint64_t g_total;
unsigned char* g_picture;

// QV_PlayEx gets a session index twice, as its argument and inside the info. The rows show that
// both matter: -1 as the argument is a bad argument even when the info holds a good session, and
// an empty slot in the info is refused although the argument is 0.
int PlayEx(int session, int recordSession, const char* clientId)
{
    // The members that are not named here start as zero.
    PlayExInfo info{.session = recordSession};
    // Cuts an id that is too long and ends it with a zero, so the array of the struct cannot
    // overflow.
    snprintf(info.clientId, sizeof(info.clientId), "%s", clientId);
    return QV_PlayEx(session, nullptr, &info);
}

// Wraps the kind in the struct that the export reads, so that a row can be written as one
// expression. The table uses it for kind 2, which is refused; the null pointer has its own row.
int ClearCache(int kind)
{
    const ClearCacheParam param{.kind = kind};
    return QV_ClearDeviceCacheInfo(&param);
}

// Good arguments but for the session. The error is that of an empty slot.
const std::vector<Case> kSessionCases = {
    CASE(QV_FreeSession(s), 0, kUntouched),
    CASE(QV_GetVolume(s), 0xFFFF, kUntouched),
    CASE(QV_SetUserBufferSize(s, 1, true), 0, kUntouched),
    CASE(QV_SetDecPos(s, 0), -1, kBad),
    SESSION_CASE(QV_SetSessionId(s, "id")),
    SESSION_CASE(QV_SetDataCallBack(s, nullptr, nullptr, nullptr)),
    SESSION_CASE(QV_SetDisplayCallBack(s, nullptr, nullptr)),
    SESSION_CASE(QV_RigisterDrawFun(s, nullptr, nullptr)),
    SESSION_CASE(QV_SetEncTypeChangeCallBack(s, nullptr, nullptr)),
    SESSION_CASE(QV_Play_V17(s, nullptr, "c", QV_PLAY_LIVE, "{}", "{}", nullptr, nullptr, 0)),
    SESSION_CASE(
        QV_PlayEx(0, nullptr, std::make_unique<PlayExInfo>(PlayExInfo{.session = s, .clientId = "c"}).get())),
    SESSION_CASE(QV_Play(s, "url", "auth", 0, nullptr, nullptr, nullptr, nullptr, 0)),
    SESSION_CASE(QV_StartCloudReplay(s, nullptr, "{}", "{}")),
    SESSION_CASE(QV_PlayFile(s, "file", 0, nullptr, nullptr)),
    SESSION_CASE(QV_Stop(s)),
    SESSION_CASE(QV_Stop_V17(s)),
    SESSION_CASE(QV_ReStartPlay(s)),
    SESSION_CASE(QV_GetPlayOperationId(s, g_buffer)),
    SESSION_CASE(QV_StartPreConnection(s, "c", "{}", "{}", nullptr)),
    SESSION_CASE(QV_StopPreConnection(s)),
    SESSION_CASE(QV_Pause(s)),
    SESSION_CASE(QV_Resume(s)),
    SESSION_CASE(QV_VantrelCtrl(s, 2, nullptr, 0)),
    SESSION_CASE(QV_GetScale(s)),
    SESSION_CASE(QV_Slow(s)),
    SESSION_CASE(QV_FrameForward(s)),
    SESSION_CASE(QV_Seek(s, "t", "t")),
    SESSION_CASE(QV_ChangeRange(s, "t", "t")),
    SESSION_CASE(QV_SetNextRecordInfo(s, "c", 1, "{}", "{}", nullptr, nullptr)),
    SESSION_CASE(QV_ResetPlayWnd(s, nullptr)),
    SESSION_CASE(QV_RefreshPlay(s)),
    SESSION_CASE(QV_SetDisplayRegion(s, 0, nullptr, nullptr, true)),
    SESSION_CASE(QV_GetPictureSize(s, g_numbers, g_numbers)),
    SESSION_CASE(QV_GetPlayedTime(s)),
    SESSION_CASE(QV_GetOSDTime(s, g_numbers)),
    SESSION_CASE(QV_GetSpecificTime(s, g_numbers, QV_TIME_START)),
    SESSION_CASE(QV_StreamInfo(s, &g_rate, &g_rate, &g_total)),
    SESSION_CASE(QV_JPEGCapture(s, "file")),
    SESSION_CASE(QV_JPEGCaptureEx(s, &g_picture, g_numbers)),
    SESSION_CASE(QV_OpenSound(s)),
    SESSION_CASE(QV_CloseSound(s)),
    SESSION_CASE(QV_SetVolume(s, 1)),
    SESSION_CASE(QV_StartSave(s, "file", QV_PACK_PS)),
    SESSION_CASE(QV_SwitchFile(s, "file")),
    SESSION_CASE(QV_StopSave(s)),
    SESSION_CASE(QV_GetRecordFileSize(s)),
    SESSION_CASE(QV_StartSearch_V17(s, "c", 1, "{}", "{}", "t", "t")),
    SESSION_CASE(QV_StartSearch(s, "url", "text")),
    SESSION_CASE(QV_StopSearch(s)),
    SESSION_CASE(QV_GetlocalRecordCover(s, "{}")),
    SESSION_CASE(QV_LocalRecordCoverConnect(s, "{}")),
    SESSION_CASE(QV_GetlocalRecordCoverEx(s, "{}")),
    SESSION_CASE(QV_LocalRecordCoverDisconnect(s)),
    SESSION_CASE(QV_StartDownloadCloudFile_V17(s, "{}", "{}")),
    SESSION_CASE(QV_StopDownloadCloudFile_V17(s)),
};

// Missing or unreadable arguments; the session is a good one.
const std::vector<Case> kArgumentCases = {
    CASE(QV_SetFnGetTokenCallBack(nullptr, nullptr), -1, kBad),
    CASE(QV_SetFnGetTkTokenCallBack(nullptr, nullptr), -1, kBad),
    CASE(QV_SetAuthenticationCallBack(nullptr, nullptr), -1, kBad),
    CASE(QV_SetVideoVtmAddrCallBack(nullptr), -1, kUntouched),
    CASE(QV_SetSwitch(2, true), -1, kUntouched),
    CASE(QV_SetUserCacheDir(nullptr), 0, kUntouched),
    CASE(QV_SetSpecialInfo(nullptr, QV_SPECIAL_INFO_SERVERS), 0, kUntouched),
    CASE(QV_SetSpecialInfo("<", 98), 0, kUntouched),
    CASE(QV_SetSpecialInfo("<", QV_SPECIAL_INFO_SERVERS), 0, QV_ERROR_XML_PARSE),
    CASE(QV_SetSpecialInfo("<Other/>", QV_SPECIAL_INFO_SERVERS), 0, QV_ERROR_XML_CONTENT),
    CASE(QV_GetSpecialInfo(), 0, kUntouched),
    CASE(QV_SetP2PV3ConfigInfo(nullptr), -1, kBad),
    CASE(QV_SetP2PV3ConfigInfo("[]"), -1, QV_ERROR_XML_PARSE),

    CASE(QV_SetSessionId(s, nullptr), 0, kUntouched),
    CASE(QV_Play_V17(s, nullptr, nullptr, 0, "{}", "{}", nullptr, nullptr, 0), -1, kBad),
    CASE(QV_Play_V17(s, nullptr, "c", 0, nullptr, "{}", nullptr, nullptr, 0), -1, kBad),
    CASE(QV_Play_V17(s, nullptr, "c", 0, "{}", nullptr, nullptr, nullptr, 0), -1, kBad),
    CASE(QV_Play_V17(s, nullptr, "c", 0, "{}", "", nullptr, nullptr, 0), -1, kBad),
    CASE(QV_Play_V17(s, nullptr, "c", 0, "{", "{}", nullptr, nullptr, 0), -1, QV_ERROR_JSON_PARSE),
    CASE(QV_Play_V17(s, nullptr, "c", 0, "{}", "[]", nullptr, nullptr, 0), -1, QV_ERROR_JSON_PARSE),
    CASE(QV_Play_V17(s, nullptr, "c", 0, "{}}}]]garbage", "{}", nullptr, nullptr, 0), 0, kUntouched),
    CASE(QV_Play_V17(s, nullptr, "c", QV_PLAY_PLAYBACK, "{}", "{}", "", "t", 0), -1, kUntouched),
    CASE(QV_PlayEx(s, nullptr, nullptr), -1, kBad),
    CASE(PlayEx(-1, s, "c"), -1, kBad),
    CASE(PlayEx(s, s, ""), -1, kBad),
    CASE(QV_Play(s, nullptr, "auth", 0, nullptr, nullptr, nullptr, nullptr, 0), -1, kBad),
    CASE(QV_Play(s, "url", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0), -1, kBad),
    CASE(QV_StartCloudReplay(s, nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_PlayFile(s, nullptr, 0, nullptr, nullptr), -1, kBad),
    CASE(QV_GetPlayOperationId(s, nullptr), -1, kBad),
    CASE(QV_StartPreConnection(s, nullptr, "{}", "{}", nullptr), -1, kBad),
    CASE(QV_StartPreConnection(s, "c", nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_StartPreConnection(s, "c", "{}", "", nullptr), -1, QV_ERROR_JSON_PARSE),
    CASE(QV_Fast(), -1, kUntouched),
    CASE(QV_VantrelCtrl(s, 2, nullptr, 0), -1, QV_ERROR_UNSUPPORTED),
    CASE(QV_Seek(s, nullptr, nullptr), -1, QV_ERROR_WRONG_ORDER),
    CASE(QV_ChangeRange(s, nullptr, nullptr), -1, QV_ERROR_WRONG_ORDER),
    CASE(QV_ResetPlayWnd(s, nullptr), -1, QV_ERROR_BASE_PLAYER + kPlayerPortNotOpen),
    CASE(QV_SetDisplayRegion(s, 0, nullptr, nullptr, true), -1, QV_ERROR_WRONG_ORDER),
    CASE(QV_GetPictureSize(s, nullptr, nullptr), -1, QV_ERROR_WRONG_ORDER),
    CASE(QV_GetSpecificTime(s, nullptr, QV_TIME_START), -1, kBad),
    CASE(QV_SetDecPos(s, 0), -1, kBad),
    CASE(QV_SetNextRecordInfo(s, nullptr, 1, "{}", "{}", nullptr, nullptr), -1, kBad),
    CASE(QV_SetNextRecordInfo(s, "c", 1, nullptr, nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_SetNextRecordInfo(s, "c", QV_RECORD_IN_CLOUD, "{", "{}", nullptr, nullptr), -1,
         QV_ERROR_JSON_PARSE),
    CASE(QV_SetNextRecordInfo(s, "c", QV_RECORD_ON_DEVICE, "{}", "{}", nullptr, nullptr), 0, kUntouched),
    CASE(QV_GetOSDTime(s, nullptr), -1, kBad),
    CASE(QV_StreamInfo(s, nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_JPEGCapture(s, nullptr), -1, kBad),
    CASE(QV_JPEGCaptureEx(s, nullptr, nullptr), -1, kBad),
    CASE(QV_JPEGCaptureExFree(nullptr), -1, kUntouched),
    CASE(QV_GetLocalSoundConfig(nullptr, nullptr, nullptr, nullptr, 0), 0, kUntouched),
    CASE(QV_GetLocalSoundConfig("serial", "1", "user", g_buffer, 0), 0, kUntouched),
    CASE(QV_GetLocalSoundConfig(nullptr, "1", "user", g_buffer, sizeof g_buffer), 0, kUntouched),
    CASE(QV_GetLocalSoundConfig("serial", "1", "user", g_buffer, sizeof g_buffer), 0, kUntouched),
    CASE(QV_StartSave(s, nullptr, QV_PACK_PS), -1, kBad),
    CASE(QV_SwitchFile(s, nullptr), -1, QV_ERROR_WRONG_ORDER),

    CASE(QV_StartSearch_V17(s, nullptr, 1, nullptr, nullptr, "t", "t"), -1, kBad),
    CASE(QV_StartSearch_V17(s, "c", 1, "{}", "{}", nullptr, nullptr), -1, kBad),
    CASE(QV_StartSearch(s, nullptr, nullptr), -1, kBad),
    CASE(QV_GetlocalRecordCover(s, nullptr), -1, kBad),
    CASE(QV_GetlocalRecordCover(s, "{"), -1, QV_ERROR_JSON_PARSE),
    CASE(QV_LocalRecordCoverConnect(s, nullptr), -1, kBad),
    CASE(QV_GetlocalRecordCoverEx(s, nullptr), -1, kBad),
    CASE(QV_GetCorverFormLocalVideo(nullptr, nullptr, nullptr), -1, kUntouched),
    CASE(QV_GetCorverFormLocalVideo("file", nullptr, g_numbers), -1, kUntouched),
    CASE(QV_StartDownloadCloudFile_V17(s, nullptr, nullptr), -1, kBad),
    CASE(QV_StartDownloadCloudFile_V17(s, "{", "{}"), QV_DOWNLOAD_BAD_SERVER, QV_ERROR_JSON_PARSE),
    CASE(QV_StartDownloadCloudFile_V17(s, "{}", "{"), QV_DOWNLOAD_BAD_FILE, QV_ERROR_JSON_PARSE),
    CASE(QV_StartDownloadCloudFile_V17(s, "{}", R"({"PermanentKeyMd5": "0"})"), QV_DOWNLOAD_NO_KEY,
         kUntouched),
    CASE(QV_StartDownload(nullptr, nullptr, "file", nullptr), -1, kBad),
    CASE(QV_StartDownload("url", nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_StartCloudDownload(nullptr, nullptr), -1, kBad),
    CASE(QV_StartCloudDownload("", "{}"), -1, kBad),
    CASE(QV_StopDownload(-1), -1, kUntouched),
    CASE(QV_StopDownload(kEmptySlot), -1, kUntouched),
    CASE(QV_StopDownload(QV_MAX_DOWNLOADS), -1, kUntouched),
    CASE(QV_GetDownloadStatus(kEmptySlot, g_numbers, g_numbers), -1, kUntouched),
    CASE(QV_GetDownloadStatus(1024, nullptr, nullptr), -1, kUntouched),
    CASE(QV_StartCloudUpload(nullptr, nullptr, nullptr, 0), -1, kBad),
    CASE(QV_StartCloudUpload(CloudServerJson().c_str(), "{}", nullptr, 4), -1, kUntouched),

    CASE(QV_setVoiceTalkCallback(1, nullptr, nullptr), -1, kBad),
    CASE(QV_StartVoiceTalk_V17(1, nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_StopVoiceTalk_V17(0), -1, kUntouched),
    CASE(QV_StopVoiceTalk_V17(1), -1, kUntouched),
    CASE(QV_FreeVoiceSession_V17(1), 0, kUntouched),
    CASE(QV_GetVoiceTalkCapture_V17(nullptr, 1), -1, kBad),
    CASE(QV_GetVoiceTalkPlay_V17(g_buffer, 0), -1, kBad),
    CASE(QV_setVoiceTalkVolume_V17(0, 50), -1, kUntouched),
    CASE(QV_getVoiceTalkVolume_V17(-1), -1, kUntouched),

    CASE(QV_DevDefence_V17(nullptr, "{}", "{}"), -1, kBad),
    CASE(QV_DevUpgrade_V17("c", nullptr, "{}"), -1, kBad),
    CASE(QV_SetAlarmSound("c", "{}", nullptr), -1, kBad),
    CASE(QV_DevLightCfg(nullptr, nullptr, nullptr, true), -1, kBad),
    CASE(QV_PTZCtrl(nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_PTZPresetCtrl(nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_DisplayCtrl(nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_SetSwitchEnable(nullptr, nullptr, nullptr), -1, kUntouched),
    CASE(QV_FormatDisk_V17(nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_GetFormatProgress_V17(nullptr), -1, kBad),
    CASE(QV_SetDevDefense(nullptr, "type", 1, nullptr), -1, kBad),
    CASE(QV_SetDevDefense("url", "", 1, nullptr), -1, kBad),
    CASE(QV_FormatDisk(nullptr, 1, nullptr), -1, kBad),
    CASE(QV_FormatDisk("url", -1, nullptr), -1, kBad),
    CASE(QV_GetFormatProgress("", 1, nullptr), -1, kBad),
    CASE(QV_GetDevConfigInfo(nullptr, nullptr, g_buffer, 1), -1, kBad),
    CASE(QV_GetDevConfigInfo("url", nullptr, nullptr, 1), -1, kBad),
    CASE(QV_SetDevConfigInfo("url", nullptr, nullptr, 0), -1, kBad),
    CASE(QV_DeleteDevConfigInfo("", nullptr), -1, kBad),

    CASE(QV_ProcDevCurrentKey_V17(nullptr, nullptr, nullptr, nullptr, true), -1, QV_ERROR_NO_RESOURCE),
    CASE(QV_GetDevPwd_V16(nullptr, nullptr, nullptr), -1, kUntouched),
    CASE(QV_SetDevPwd_V16(nullptr, nullptr, nullptr), -1, kUntouched),
    CASE(QV_HandleUserInfo(nullptr, true, QV_USER_INFO_SET), -1, kUntouched),

    CASE(QV_CheckIsInLan(nullptr, 80, nullptr, nullptr, nullptr, 1), -1, kBad),
    CASE(QV_CheckIsInLanv17(nullptr, nullptr, nullptr, 1, nullptr, 1), -1, kBad),
    CASE(QV_CheckDeviceDirect(nullptr, nullptr, nullptr), -1, kBad),
    CASE(QV_CheckDeviceDirect("c", R"({"Serial": 1})", "{}"), -1, QV_ERROR_JSON_PARSE),
    CASE(QV_CheckAllDeviceNetInfo(nullptr), -1, kBad),
    CASE(QV_CheckAllDeviceNetInfo("{"), QV_ERROR_JSON_PARSE, kUntouched),
    CASE(QV_CheckAllDeviceNetInfo("{}}}]]garbage"), 0, kUntouched),
    CASE(QV_ClearDeviceCacheInfo(nullptr), -1, kBad),
    CASE(ClearCache(2), -1, kBad),
    CASE(QV_GetClientInternetIP(nullptr), -1, kUntouched),
    CASE(QV_QueryClientInternetIP(nullptr, 1, nullptr, nullptr), -1, kUntouched),
    CASE(QV_QueryClientInternetIP("192.0.2.20", -1, g_buffer, g_numbers), -1, kUntouched),
    CASE(QV_GetHDSign(nullptr), -1, kUntouched),
};

// These take nothing that can be wrong.
constexpr const char* kOtherExports =
    "QV_InitLib QV_FiniLib QV_InitTRVSLib QV_FiniTRVSLib QV_GetLastError "
    "QV_SetMessageHandler QV_SetDisplayBuf QV_SetP2pNat34Limit QV_AllocSession";

// The expected values are parameters and not read from the case, because the same call answers
// differently for an empty slot and for an index outside the range.
void Check(const Case& each, int session, double result, int error)
{
    // The rows share the checks below, so without this trace a failure would not tell which call
    // it was or with which index.
    SCOPED_TRACE(std::string(each.text) + " with s = " + std::to_string(session));
    // The library is already running, so another start fails and leaves QV_ERROR_WRONG_ORDER. That
    // puts a known code in place before the call; otherwise one left by the row before could pass
    // for the result of this one.
    ASSERT_EQ(QV_InitLib(nullptr), -1);
    // Without the known code in place the comparison below would mean nothing, so the case ends
    // here. The ASSERT leaves this function only, and the loop of the caller goes on with the next
    // row.
    ASSERT_EQ(QV_GetLastError(), kUntouched);
    EXPECT_EQ(each.call(session), result);
    // Read straight after the call and on the same thread, before another export can change it.
    EXPECT_EQ(QV_GetLastError(), error);
}

// How often each callback of a session ran with a NULL user pointer.
enum SessionCallback
{
    kData,
    kDisplay,
    kDraw,
    // Not a callback but their number, which sizes the array below, so it has to stay last.
    kSessionCallbacks
};
// Atomic, since the callbacks may count while the test polls. As static data the counters start at
// zero.
std::atomic<int> g_runsWithoutUser[kSessionCallbacks];

// Counts a run only when the pointer is null. If the library passed something else, the counter
// would stay at zero and the test would fail.
void RunWithoutUser(SessionCallback callback, void* user)
{
    if (!user)
        ++g_runsWithoutUser[callback];
}

// Collects the names that start with QV_, once each. Constants such as QV_PLAY_LIVE are found too,
// which is harmless in the text of the cases, as that set may be larger than the exports.
std::set<std::string> NamesIn(const std::string& text)
{
    // A named variable, because the iterators keep a pointer to the expression and cannot be given
    // a temporary. The word boundary keeps out a QV_ in the middle of a longer name.
    const std::regex name(R"(\bQV_\w+)");
    return {std::sregex_token_iterator(text.begin(), text.end(), name), std::sregex_token_iterator()};
}

TEST(Arguments, ASessionThatDoesNotExistIsRefused)
{
    const Host host;
    // Runs the session table with an empty slot and then with the index just below and the index
    // just above the range. An empty slot gives the values of the row. Outside the range the
    // result mostly stays as it is, but the code becomes a bad argument throughout.
    for (const Case& each : kSessionCases)
    {
        Check(each, kEmptySlot, each.result, each.error);
        // The one result that depends on the kind of wrong index: freeing an empty slot gives 0,
        // but freeing index -1 or QV_MAX_SESSIONS gives -1. QV_GetVolume keeps its 0xFFFF, and
        // QV_SetUserBufferSize its 0, in both cases.
        const bool frees = std::string_view(each.text).starts_with("QV_FreeSession");
        // Valid indexes run from 0 to QV_MAX_SESSIONS - 1. The cast gives both values of the list
        // the same type, which the loop needs.
        for (const int index : {-1, static_cast<int>(QV_MAX_SESSIONS)})
            Check(each, index, frees ? -1 : each.result, kBad);
    }
}

TEST(Arguments, WhatIsMissingOrUnreadableIsRefused)
{
    Host host;
    // One host serves the whole table in its order, without a restart between the rows. Some rows
    // are accepted on purpose: "{}}}]]garbage" passes because reading stops after the first
    // complete object, while "{" and "[]" are refused as JSON.
    for (const Case& each : kArgumentCases)
        Check(each, host.Session(), each.result, each.error);
}

// Null is a legal user pointer, so the library has to call back all the same and hand over that
// null, instead of taking it for a missing callback.
TEST(Arguments, AUserPointerMayBeNull)
{
    // Declared before the camera and the host, and so destroyed after them: the servers are still
    // there while the host shuts down.
    cameras::TestServers servers;
    const cameras::TestCamera camera;
    Host host;
    const int s = host.Session();
    // The lambdas capture nothing, so they can be passed as plain function pointers. The user
    // pointer sits at a different place in each of the three signatures, and each lambda passes on
    // its own.
    ASSERT_EQ(QV_SetDataCallBack(
                  s,
                  [](int, void* user, int, const unsigned char*, unsigned) { RunWithoutUser(kData, user); },
                  nullptr, nullptr),
              0);
    ASSERT_EQ(
        QV_SetDisplayCallBack(
            s,
            [](int, const char*, int, int, int, int64_t, int, void* user) { RunWithoutUser(kDisplay, user); },
            nullptr),
        0);
    ASSERT_EQ(QV_RigisterDrawFun(
                  s, [](int, void*, void* user) { RunWithoutUser(kDraw, user); }, nullptr),
              0);
    // Played only after the three callbacks are set, so that they are in place from the first
    // frame.
    host.PlayAndAwait(camera, {.window = kOffScreenWindow});
    // The callbacks come while the stream runs, so the counters are polled. One run of each is
    // enough, as their number depends on the timing.
    EXPECT_TRUE(Eventually([] {
        // Taken by reference, since an atomic cannot be copied.
        return std::ranges::all_of(g_runsWithoutUser, [](const std::atomic<int>& runs) { return runs > 0; });
    }));
}

// Fails when an export is added without a row in the tables or a place in kOtherExports, and also
// when the library shows a symbol that it should not, or loses one of the listed members.
TEST(Arguments, TheCasesCoverAllThatIsExported)
{
    std::string covered = kOtherExports;
    for (const auto* cases : {&kSessionCases, &kArgumentCases})
    {
        // The space keeps the texts apart, so that the name at the start of a row does not grow
        // together with the end of the text before it.
        for (const Case& each : *cases)
            covered += std::string(" ") + each.text;
    }

    // Lists the dynamic symbols that the library defines itself, with C++ names in readable form;
    // what it merely imports is left out.
    const std::string symbols = RunProgram({"nm", "-DC", "--defined-only", LibFolder() / "libVantrel.so"});
    // A subset and not an equal set, because the text of the cases also holds constants. A failure
    // names the exports that no row mentions.
    EXPECT_THAT(NamesIn(symbols), testing::IsSubsetOf(NamesIn(covered)));
    std::istringstream lines(symbols);
    // Looks at whole lines, so that a symbol with none of the permitted prefixes is caught as
    // well; NamesIn would not see it. The space in front of the group ties the prefix to the start
    // of a name.
    for (std::string line; std::getline(lines, line);)
        EXPECT_THAT(line, testing::ContainsRegex(" (QV_|WPX_Guard::|WPX_Mutex::|WPX_Sema::|wpx::wpx_)"));
    // The checks above notice what is added, these notice what is gone. The space before and the
    // line break after make the whole signature count, so a longer name that merely begins the
    // same way is not enough.
    for (const std::string member :
         {"WPX_Guard::WPX_Guard(WPX_Mutex*)", "WPX_Guard::~WPX_Guard()", "WPX_Guard::Release()",
          "WPX_Guard::operator=(WPX_Guard const&)", "WPX_Mutex::operator=(WPX_Mutex const&)",
          "WPX_Sema::operator=(WPX_Sema const&)", "wpx::wpx_mutex::operator=(wpx::wpx_mutex const&)",
          "wpx::wpx_recursive_mutex::wpx_recursive_mutex(wpx::wpx_recursive_mutex const&)",
          "wpx::wpx_recursive_mutex::operator=(wpx::wpx_recursive_mutex const&)",
          "vtable for wpx::wpx_recursive_mutex", "wpx::wpx_sem::wpx_sem(wpx::wpx_sem const&)",
          "wpx::wpx_sem::operator=(wpx::wpx_sem const&)", "vtable for wpx::wpx_sem",
          "wpx::wpx_string::operator=(wpx::wpx_string const&)"})
        EXPECT_THAT(symbols, testing::HasSubstr(" " + member + "\n"));
}
} // namespace
