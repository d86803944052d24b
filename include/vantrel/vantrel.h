/* Vantrel: live and recorded video, downloads, voice talk and configuration of cloud cameras.
 *
 * This header is the manual. The error codes are in <vantrel/errors.h>, the messages in
 * <vantrel/messages.h>. A host that plays a camera does this:
 *
 *     QV_InitLib(NULL);
 *     QV_InitTRVSLib();
 *     QV_SetMessageHandler(OnMessage, user);
 *     QV_SetFnGetTokenCallBack(OnTokens, user);
 *     int session = QV_AllocSession();
 *     QV_Play_V17(session, window, clientId, QV_PLAY_LIVE, deviceJson, serverJson,
 *                 NULL, NULL, QV_ROUTE_AUTO);
 *     ...                                  QV_MSG_PLAY_STARTED or QV_MSG_PLAY_EXCEPTION arrives
 *     QV_Stop_V17(session);                QV_MSG_PLAY_STOPPED arrives
 *     QV_FreeSession(session);
 *     QV_FiniTRVSLib();
 *     QV_FiniLib();
 *
 * Results and errors
 * ------------------
 * A function returns 0 on success and -1 on failure, unless it says otherwise. It leaves the reason of a
 * failure in the calling thread's last error (QV_GetLastError), so read that only after a failure: a success
 * may leave an older code there or clear it, and a failure marked "no code" leaves it as it was. From the end
 * of QV_FiniLib to the next QV_InitLib no code is kept at all: a failure then leaves none, whatever its
 * function says, and QV_GetLastError reads 0. No function throws; one that runs out of memory fails with
 * QV_ERROR_NO_RESOURCE.
 *
 * A pointer is required unless it is called optional; NULL then gives QV_ERROR_BAD_ARGUMENT. User pointers
 * and windows are always optional. An optional text that is empty counts as absent. A JSON text is read up to
 * the end of its first value, and what follows that value is ignored; a text in which no value can be read
 * gives QV_ERROR_JSON_PARSE.
 *
 * A function that takes a session fails with QV_ERROR_BAD_ARGUMENT for an index outside
 * 0..QV_MAX_SESSIONS-1, and with no code for an index that is not allocated.
 *
 * A function that starts background work returns at once. Its success means that the work is queued; the
 * outcome arrives as a message.
 *
 * Threads
 * -------
 * Any thread may call any function, and several may at once. The exceptions are the four start and stop
 * functions: call them one at a time, from no callback, while none of your own threads is in the library.
 * No thread of the library runs before QV_InitLib or after QV_FiniLib. Until the start, and from the moment
 * the finish begins, the functions that would start work of their own refuse it or keep it for the next
 * start: QV_AllocSession and the functions that start a download, an upload, a talk or a device command
 * fail, while the background checks of the devices' addresses and the NAT detection of QV_SetSpecialInfo
 * begin with the next QV_InitLib. A host may also exit without finishing.
 *
 * Ownership
 * ---------
 * The library copies what it is given before the call returns; only callbacks, their user pointers and
 * window handles are kept. Whatever a callback is given is valid until the callback returns. The one
 * buffer that the host must free is the picture of QV_JPEGCaptureEx.
 *
 * Callbacks
 * ---------
 * No callback runs on the host's own threads, and none may call a start or stop function or leave by an
 * exception or a long jump. There QV_InitLib and QV_FiniLib fail with QV_ERROR_WRONG_ORDER.
 *
 * The message handler runs on a pool of threads, with no lock held. It may call every other function and
 * may block. Messages come in the order in which they were sent as long as it returns quickly; when it
 * blocks, it is entered again on another thread.
 *
 * The callbacks of a session (data, cover, display, draw, change of encoding) run on the thread that
 * delivers or decodes the stream, which waits for them: keep them short. They may stop their own play, free
 * their own session, and use other sessions freely. They must not wait for a message, nor call the
 * functions of their own session that wait for the stream or the player: pause, resume, the speed, seek
 * and range functions, QV_ReStartPlay, the pre-connection functions and the record-cover functions. Two
 * sessions whose callbacks call those on each other can wait for each other in the same way.
 *   - After QV_MSG_PLAY_STOPPED, no data, display or draw callback of that play runs.
 *   - After QV_FreeSession has returned, no callback of that session runs. To that end it waits for those
 *     under way, so do not hold a lock that they take. Called from inside a callback (other than the message
 *     handler) it does not wait: no new callback starts, and those under way may still finish.
 *
 * The token, authentication and relay-address callbacks run on the thread that opens a stream or a talk,
 * several at once; the token callback also on a refill thread. They may block, but a stop waits for them.
 *
 * Texts
 * -----
 * Texts are NUL-terminated and in the system's code page. A time is local time, written as
 * "20240131T235959Z"; the "Z" is a fixed character. A record-cover request's times are passed on as they
 * are, in the device's own form. A window is the platform's native window handle.
 *
 * The device description (deviceJson)
 * -----------------------------------
 * A JSON object. Keys are case-sensitive, unknown ones are ignored, and a value of another type counts as
 * absent, except where a key below, QV_CheckDeviceDirect, QV_StartVoiceTalk_V17 or the device commands say
 * otherwise. An absent number is 0 and an absent text empty, unless a default is given.
 *   texts     Serial; SuperSerial (the recorder that carries the channel); ChannelSerial (the channel's own
 *             device); StrChannelNo; InnerIP, InternetIP; UserName (the host's account); PermanentKey and
 *             PermanentKeyMd5 (see QV_ProcDevCurrentKey_V17); Token; SupportECDH (a comma-separated list);
 *             P2PLinkKey; ProxyPlayEncrypt; streamBizUrl; videoScale; ClientVersion ("1,0,0,0")
 *   integers  Channel; ChannelType (1); MaxChannel; StreamType (1); RecordType (-1); RcType; Finterval;
 *             InnerCmdPort, InnerStreamPort, InternetCmdPort, InternetStreamPort; devNATType; ISP;
 *             ClientType; P2PSwitch, OldP2PSwitch, RetryNewP2P, P2PVer (2), P2PKeyVer, SupportNat34;
 *             useProxyVTDU, noEncryptViaProxy; VtduTimeLimit (seconds on the relay); FastStream;
 *             SupportSeek2Playback; StreamAuthType (1 or 2: ask the authentication callback);
 *             CloseKeyAuth (not 0: use the key unchecked; a text, an array, an object or a number beyond 32
 *             bits here is an error)
 *   booleans  IsEncrypt (true), V3Playback, DirectPlayback_EndFlag
 * streamBizUrl goes into the relay's options; when those exceed 128 characters, a play on the relay fails.
 *
 * The server description (serverJson)
 * -----------------------------------
 *   texts     vtmIP (the relay), casIP (cloud access), stunIP, each an IPv4 address or a name; tokenUrl;
 *             userid; PublicKey
 *   integers  vtmPort, casPort, stunPort; PublicKeyVer
 *   array     vtmBackups: [{"addr": text, "port": integer}, ...]
 * This too is an object, but here an address, tokenUrl or userid that is a number, an array or an object,
 * or a port that is a text, an array, an object or a negative number, is an error. Names are resolved on the
 * calling thread.
 *
 * Cloud storage (cloudServerJson, cloudFileJson)
 * ----------------------------------------------
 *   server    CloudServerIp (text), CloudServerPort (integer)
 *   file      texts Session, Ticket, FileId (or FileIdEx), FileName, Offset, CameraId, Serial, BeginTime,
 *             EndTime, UserName, PermanentKey, PermanentKeyMd5 (empty: not encrypted); integers FileType,
 *             StorageVer (1), VideoType (-1), Channel, CloseKeyAuth, StreamAuthType, BusType
 * Both are objects. Here CloudServerIp and the texts but Ticket, Serial and FileIdEx are an error when they
 * are a number, an array or an object, and so is CloudServerPort when it is a text, an array, an object or a
 * negative number; CloseKeyAuth is read as in deviceJson.
 *
 * Files
 * -----
 * An optional config.xml beside the library holds settings, each optional in turn. It is read once, by
 * the first call that needs it: QV_InitLib, unless a call of the key store, of the sound settings or for an
 * older device comes before it:
 *
 *     <ConfigInfo>
 *         <Local>china</Local>
 *         <DefaultPasswordMarker>...</DefaultPasswordMarker>
 *         <DefaultDeviceUser>...</DefaultDeviceUser>
 *         <FactoryPassword>...</FactoryPassword>
 *     </ConfigInfo>
 *
 * "Local" chooses a folder in the user's profile: OrrelinConfig for "china" and when it is absent or empty,
 * MarvessaConfig for any other text. The library keeps its key store (localconfigV17.xml) and the sound
 * settings (soundconfig.xml) there, but never creates the folder: without it nothing is saved. The other
 * three concern older devices: the text that asks for a stored password, and the account they leave the
 * factory with.
 */
#ifndef VANTREL_VANTREL_H
#define VANTREL_VANTREL_H

#include <vantrel/errors.h>
#include <vantrel/messages.h>

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Limits, and the sizes of buffers in bytes, NUL included ---- */

enum
{
    QV_MAX_SESSIONS = 1024,
    QV_MAX_DOWNLOADS = 64,
    QV_MAX_UPLOADS = 256,

    QV_TOKEN_ANSWER_SIZE = 4096,
    QV_TK_TOKEN_SIZE = 1024,
    QV_VTM_ANSWER_SIZE = 4096,
    QV_OPERATION_ID_SIZE = 37,
    QV_SECRET_SIZE = 64,
    QV_HDSIGN_SIZE = 179,
    QV_IP_ADDRESS_SIZE = 16
};

/* ---- Callbacks ---- */

/* `type` is a QV_MSG_ value, which also says what `session` and `error` mean. `text` is never NULL. */
typedef void (*MessageHandlerFunc)(int session, int type, int error, const char* text, void* user);

/* The `dataType` of a DataCallBackFunc. */
enum
{
    QV_DATA_HEADER = 1,     /* the 40-byte stream header; comes first, and again after a reconnect */
    QV_DATA_STREAM = 2,     /* the next bytes of the stream */
    QV_DATA_SEEK_END = 21,  /* what follows comes from the new position */
    QV_DATA_END = 100,      /* the end of a recording */
    QV_DATA_FINAL_END = 200 /* the end of all that a playback, a download or a cloud replay asked for */
};

/* Receives a session's stream as the device sent it, still encrypted if it was. `length` can be 0:
 * an empty QV_DATA_STREAM tells that the stream has fallen silent, an empty QV_DATA_HEADER that it is lost.
 */
typedef void (*DataCallBackFunc)(int session, void* user, int dataType, const unsigned char* data,
                                 unsigned length);

/* Tells that a play has displayed its first picture, at the millisecond tick `stamp`. It runs once
 * per play, and once more after each reconnect; not for a device's play or a cloud replay without a window,
 * nor for a QV_PLAY_CACHED_PLAYBACK, which draw no pictures. It carries no picture: `buffer` is NULL, and
 * `size`, `width`, `height` and `type` are 0. */
typedef void (*DisplayFunc)(int session, const char* buffer, int size, int width, int height, int64_t stamp,
                            int type, void* user);

/* Runs after each picture is drawn, so that the host can draw over it with the player's device context. */
typedef void (*DrawFunc)(int session, void* deviceContext, void* user);

/* The stream's encoding has changed. */
typedef void (*EncTypeChangeFunc)(int session, void* user);

/* Writes {"tokenArray": ["...", ...]} with about `count` one-use stream tokens into `out`
 * (QV_TOKEN_ANSWER_SIZE) and returns 0. Any other result is reported as QV_ERROR_BASE_TOKEN plus that result,
 * except that a play on the relay then fails with the relay's QV_ERROR_RELAY_TOKEN_EXPIRED, and only its
 * report keeps the callback's code, as "GetTokenErr". `clientSession` is the client id of the request that
 * needs a token. Tokens are used for up to five hours. The relay takes none of more than 255 characters. */
typedef int (*GetTokenFunc)(const char* clientSession, int count, char* out, void* user);

/* Writes one token for this device channel into `out` (QV_TK_TOKEN_SIZE) and returns 0. `businessType` is 4
 * for a live stream, 5 for a playback or a download, and 6 for a talk. */
typedef int (*GetTkTokenFunc)(const char* serial, int channel, int businessType, char* out, void* user);

/* Returns 0 to allow a play of this device channel. With "StreamAuthType" 1, `businessType` is 0 for a live
 * play, 1 for a playback, 5 for a cached one, 6 for a download and 7 for a P2P download. With 2 it is 3 for a
 * download, 4 for a P2P download, and else 1. For a cloud replay it is always 1. */
typedef int (*AuthenticationFunc)(const char* serial, int channel, int businessType, void* user);

/* Writes {"vtmBackups": [{"addr": text, "port": integer}, ...]} into `out` (QV_VTM_ANSWER_SIZE) and
 * returns 0. */
typedef int (*VtmAddrFunc)(const char* serial, int channel, char* out);

/* The `dataType` of a VoiceTalkDataCallBack. */
enum
{
    QV_TALK_DATA_RECEIVED = 6, /* one audio packet from the device */
    QV_TALK_DATA_CAPTURED = 7, /* one encoded frame from the microphone */
    QV_TALK_DATA_HEADER = 10   /* {"AudioType": n, "Sources": 6 or 7}, before the first of each direction */
};

/* Receives the audio of a talk, on the capture thread and on the talk client's thread. From there
 * QV_StopVoiceTalk_V17 stops the talk but keeps its id, and QV_FreeVoiceSession_V17 does nothing: free the id
 * from another thread. */
typedef void (*VoiceTalkDataCallBack)(int windowId, void* user, int dataType, const unsigned char* data,
                                      unsigned length);

/* ---- Start and stop ---- */

/* Starts the library. `libraryFolder` (optional) holds the sibling libraries; NULL means the library's own
 * folder. Sets the C locale from the system. Fails with QV_ERROR_WRONG_ORDER when already started, or with
 * QV_ERROR_RUNTIME_START. A sibling library that does not load is no failure: it leaves its QV_ERROR_LOAD_
 * code as the last error (the one that failed last wins; the stream analyser and the re-packager leave
 * none), and the functions that need it fail later. */
QV_API int QV_InitLib(const char* libraryFolder);

/* Frees every session, ends all downloads, uploads, talks and device commands, saves the sound settings and
 * unloads the sibling libraries. Messages that were sent are delivered first. A download, upload, talk or
 * device command that the handler starts meanwhile fails with QV_ERROR_NO_RESOURCE, and a session cannot be
 * allocated; whatever else it starts is ended too, without further messages. Callbacks, switches, tokens,
 * keys and caches stay, for a later QV_InitLib. Fails, with no code, when not started. */
QV_API int QV_FiniLib(void);

/* Loads the key store's file, again on every call. Call it after QV_InitLib and before storing a key or a
 * password: a save replaces the file with what is loaded. Returns 0. */
QV_API int QV_InitTRVSLib(void);

/* Ends the device commands and the background checks of the devices' addresses. Returns 0. */
QV_API int QV_FiniTRVSLib(void);

/* ---- Settings and process-wide callbacks ---- */

/* The calling thread's last error: a QV_ERROR_ value; 0 before the thread's first code, and from the end of
 * QV_FiniLib to the next QV_InitLib. */
QV_API int QV_GetLastError(void);

/* Sets the one message handler; NULL drops all further messages. Returns 0. */
QV_API int QV_SetMessageHandler(MessageHandlerFunc handler, void* user);

/* Sets the source of stream tokens, which the relay and the talk server require. */
QV_API int QV_SetFnGetTokenCallBack(GetTokenFunc callback, void* user);

/* Sets a source of single tokens. It is used only while no GetTokenFunc is set. */
QV_API int QV_SetFnGetTkTokenCallBack(GetTkTokenFunc callback, void* user);

/* Sets who is asked before a play whose "StreamAuthType" is 1 or 2. A refusal, or no callback, ends that
 * play with QV_MSG_PLAY_EXCEPTION and QV_ERROR_AUTH_FAILED. */
QV_API int QV_SetAuthenticationCallBack(AuthenticationFunc callback, void* user);

/* Sets who is asked for more relay addresses once all known ones have failed. NULL fails with no code. */
QV_API int QV_SetVideoVtmAddrCallBack(VtmAddrFunc callback);

enum
{
    QV_SWITCH_LOG = 0,
    QV_SWITCH_SAVE_KEYS = 1 /* off: the key store changes in memory only */
};

/* Both switches start on. Once the log has been switched off, only statistics lines follow the call, even
 * from a line that another thread had begun. The cloud access client keeps a log of its own, which the log
 * switch turns on and off as well, and which each QV_InitLib turns on again whatever the switch says. Any
 * other type fails with no code. */
QV_API int QV_SetSwitch(int type, bool value);

/* Puts the record cache into "cache" under this folder. Until then nothing is cached: a cached playback
 * reports each range as failed, with "Err" QV_ERROR_CACHE_FULL, the code of a full cache or disk. Returns 0
 * whether or not that works, also for NULL. The cache is "cache_1.mp4" and so on, in MPEG-PS and not
 * encrypted, and their index "Index00.bin". Each process starts it anew, over the old files. Once it holds
 * 1 GiB, or less than that is free on its disk, the oldest file is used again; QV_ERROR_CACHE_FULL is
 * reported when there is none. */
QV_API int QV_SetUserCacheDir(const char* folder);

/* Has no effect, and returns 0 whatever the session; an index outside 0..QV_MAX_SESSIONS-1 still leaves
 * QV_ERROR_BAD_ARGUMENT as the last error. */
QV_API int QV_SetUserBufferSize(int session, unsigned size, bool flag);

/* How many pictures a player opened from now on buffers: 10 at first, kept within 1..50. Returns 0. */
QV_API int QV_SetDisplayBuf(unsigned count);

enum
{
    QV_SPECIAL_INFO_SERVERS = 99
};

/* With QV_SPECIAL_INFO_SERVERS, starts the detection of the client's NAT type, which needs two STUN servers:
 *
 *     <ServerInfo><Server type="STUN" domain="..." ip="..." port="..."/>...</ServerInfo>
 *
 * "ip" is used when "domain" does not resolve. A new or changed type arrives as QV_MSG_NAT_REPORT. Before
 * QV_InitLib or after QV_FiniLib the servers are kept, and the detection runs at the next start. Other
 * types and a NULL text do nothing. Always returns 0; a bad document leaves QV_ERROR_XML_PARSE or
 * QV_ERROR_XML_CONTENT. */
QV_API int QV_SetSpecialInfo(const char* info, int type);

/* Has no effect. Returns 0. */
QV_API int QV_GetSpecialInfo(void);

/* Sets the key of the version-3 P2P protocol, of up to 64 bytes:
 *
 *     {"secret": {"data": "[1,2,3]", "saltIndex": 3, "version": 2}}
 *
 * Each number of "data" gives a byte, its low 8 bits; a longer list is cut, and one that ends in a comma is
 * repeated until the key is full. Whatever is absent or of another type counts as 0, so that null, or an
 * object without "secret", sets a key of zeros. A text that is not JSON, or whose root or "secret" is neither
 * an object nor null, fails with QV_ERROR_XML_PARSE. The cloud access client keeps the key, so set it after
 * each QV_InitLib: before the start, or after the finish, the key is dropped and the call returns 0. Before
 * the first start it leaves QV_ERROR_FUNCTION_MISSING as the last error; after a finish it leaves no code. */
QV_API int QV_SetP2PV3ConfigInfo(const char* configJson);

/* Hands the cloud access client its limit on P2P links between NAT types 3 and 4; call it after each
 * QV_InitLib, since before the start, or after the finish, it does nothing. Returns 0. */
QV_API int QV_SetP2pNat34Limit(unsigned limit);

/* ---- Sessions ---- */

/* Returns the lowest free session index, or -1: with no code when all are taken or the library is not
 * started or finishing, else with QV_ERROR_NO_RESOURCE. A session runs one play at a time. */
QV_API int QV_AllocSession(void);

/* Ends whatever the session does and frees its index; an index that is not allocated is no failure. Sends
 * QV_MSG_PLAY_STOPPED and QV_MSG_DOWNLOAD_STOPPED. When another thread is inside a function of this session,
 * the session ends after that call. See "Callbacks" above for what it waits for. */
QV_API int QV_FreeSession(int session);

/* Names the session in the log; the text is optional. */
QV_API int QV_SetSessionId(int session, const char* sessionId);

/* Sets who receives the stream, from the next packet on, and who receives record covers (see
 * QV_GetlocalRecordCover). Either may be NULL. */
QV_API int QV_SetDataCallBack(int session, DataCallBackFunc onData, DataCallBackFunc onCover, void* user);

/* Set these three before the play starts. NULL removes the callback. */
QV_API int QV_SetDisplayCallBack(int session, DisplayFunc callback, void* user);
QV_API int QV_RigisterDrawFun(int session, DrawFunc callback, void* user);
QV_API int QV_SetEncTypeChangeCallBack(int session, EncTypeChangeFunc callback, void* user);

/* ---- Starting and stopping a play ---- */

/* The `playType` of QV_Play_V17. Any other value counts as QV_PLAY_DOWNLOAD. */
enum
{
    QV_PLAY_LIVE = 0,
    QV_PLAY_PLAYBACK = 1,
    QV_PLAY_DOWNLOAD = 2,
    QV_PLAY_P2P_DOWNLOAD = 4,
    QV_PLAY_CACHED_PLAYBACK = 5 /* see QV_SetNextRecordInfo */
};

/* The `streamType` of QV_Play_V17: the route to try first. Any other value counts as QV_ROUTE_AUTO. */
enum
{
    QV_ROUTE_AUTO = 0,
    QV_ROUTE_DIRECT = 1,
    QV_ROUTE_P2P = 2,
    QV_ROUTE_RELAY_ONLY = 3, /* no proxy relay, and no move to P2P; but see "FastStream" at QV_Play_V17 */
    QV_ROUTE_RELAY = 4,
    QV_ROUTE_DEMO = 5,
    QV_ROUTE_PRE_CONNECTION = 6
};

/* Plays a device's live or recorded stream. `clientId` is the session of the host's user with the cloud. An
 * empty `serverJson` gives QV_ERROR_BAD_ARGUMENT, as NULL does. The times are optional for QV_PLAY_LIVE; any
 * other play fails without them, with no code.
 *
 * With a NULL window the stream goes to the data callback only: it is neither decoded nor recorded, and its
 * loss or end is not acted on. The host sees those in the callback.
 *
 * For an encrypted device the key is checked or looked up first, as by QV_ProcDevCurrentKey_V17. That sends
 * QV_MSG_KEY_RESOLVED; or else QV_MSG_PLAY_EXCEPTION with QV_ERROR_NO_DEVICE_KEY, and the call returns 0
 * without playing.
 *
 * Then come QV_MSG_PLAY_PROGRESS, QV_MSG_PLAY_STARTED or QV_MSG_PLAY_EXCEPTION, and, except for a download, a
 * report for each route that was tried. A playback that is lost, or silent for 18 seconds, gives
 * QV_MSG_PLAY_EXCEPTION with QV_ERROR_HEAD_TIMEOUT or QV_ERROR_RECEIVE. Any other stream is then fetched
 * again (QV_MSG_PLAY_RECONNECTING), from the second try on over the relay, except that only the first try
 * fetches a P2P download again; QV_MSG_PLAY_EXCEPTION follows the fourth. Of these plays only a playback with
 * a window ends by itself, with QV_MSG_PLAYBACK_ENDED or QV_MSG_PLAYBACK_ENDED_EARLY and then
 * QV_MSG_PLAY_STOPPED; but over P2P a recording's end mark only sends QV_MSG_PLAYBACK_ENDED, and the play
 * goes on. Without a window, and for a download, the end shows in the data callback only. A play that does
 * not end by itself holds the session until the host stops it; see "How a play ends" at QV_Stop.
 *
 * A live play on the relay moves to P2P (QV_MSG_SWITCH_REPORT): with "P2PSwitch" onto a pre-connection, else
 * with "OldP2PSwitch" 1 onto a link of its own. With "FastStream" 1 it does so even under
 * QV_ROUTE_RELAY_ONLY, which then counts as QV_ROUTE_AUTO for a device that is known to be in the LAN.
 *
 * Stop every play, also a failed or ended one, before the session plays again; there is no need to wait for
 * the stop's message. A second play without a stop replaces the stream, but the session keeps the first one's
 * description and operation id: a reconnect goes back to the first camera. */
QV_API int QV_Play_V17(int session, void* window, const char* clientId, int playType, const char* deviceJson,
                       const char* serverJson, const char* startTime, const char* stopTime,
                       unsigned streamType);

/* The arguments of QV_Play_V17 as one record. A field is named as the argument or JSON key that it stands
 * for. Zero the record first; the defaults of the descriptions do not apply, so that a StreamType left at 0
 * asks the device for stream type 0. */
typedef struct PlayExInfo
{
    int32_t session;
    int32_t playType;
    uint32_t streamType;
    uint32_t ISP;
    int32_t ChannelType;
    int32_t ClientType;
    int32_t OldP2PSwitch;
    char reserved1[36];
    char clientId[1024];
    char startTime[32];
    char stopTime[32];
    char PermanentKeyMd5[80];
    char PermanentKey[64];
    char UserName[32];
    char streamBizUrl[256];
    char vtmIP[32];
    char tokenUrl[544];
    char userid[192];
    uint8_t IsEncrypt;
    char reserved2[3];
    uint32_t TransProto;
    uint32_t vtmPort;
    char reserved3[4];
    uint8_t DirectPlayback_EndFlag;
    char Serial[64];
    char InternetIP[32];
    char InnerIP[32];
    char ChannelSerial[64];
    char reserved4[3];
    uint32_t InternetCmdPort;
    uint32_t InternetStreamPort;
    uint32_t InnerCmdPort;
    uint32_t InnerStreamPort;
    uint32_t devNATType;
    uint32_t Channel;
    uint32_t StreamType;
    char casIP[32];
    char stunIP[32];
    uint32_t casPort;
    uint32_t stunPort;
    int32_t P2PVer;
    char reserved5[8];
    uint8_t P2PSwitch;
    uint8_t RetryNewP2P;
    char reserved6[130];
    int32_t useProxyVTDU;
    int32_t noEncryptViaProxy;
    char ProxyPlayEncrypt[256];
} PlayExInfo;

/* QV_Play_V17 with a record. The play runs on `info->session`; `session` only has to be 0 or more. An empty
 * client id gives QV_ERROR_BAD_ARGUMENT. */
QV_API int QV_PlayEx(int session, void* window, const PlayExInfo* info);

/* The `forcedKind` of QV_Play. */
enum
{
    QV_URL_ROUTE_DIRECT = 0,
    QV_URL_ROUTE_RELAY = 2,
    QV_URL_ROUTE_P2P = 3,
    QV_URL_ROUTE_AUTO = 255
};

/* Plays a device of the older generation. `auth` is Base64 of "user:password", or of the password alone: only
 * the password is used, and the device is asked as the default device user of config.xml ("admin" without
 * one). The times (for a playback) and `serverInfo` (a document as for QV_SetSpecialInfo, whose servers of
 * type "VTDU" are the relays) are optional, but with `serverInfo` a playback needs both times: without them
 * it ends in QV_MSG_PLAY_EXCEPTION with QV_ERROR_BAD_ARGUMENT. With `serverInfo`, the URL is
 *
 *     scheme://publicIp:httpPort:lanIp:lanText:lanHttpPort:natType:serial:channel:streamType:relayNumber:
 *         trvServer:trvPort?rtspPort&user&serial
 *
 * with the scheme "Kestra" for live video and "Efile" for a playback; without it, the device's own "rtsp://"
 * address. A playback's stream type is 1 (by time) or 0 (by the files of QV_StartSearch). A field has at most
 * 31 characters, the serial and the TRV server 127 (QV_ERROR_BAD_URL).
 *
 * The password may be the default-password marker, which stands for the one stored under the URL's user and
 * serial. The relay and P2P routes take only the factory password (QV_ERROR_PASSWORD_REFUSED). A device that
 * answers at its LAN address is asked there, unless one of those two routes is forced. A relay route without
 * a relay server ends with QV_ERROR_NO_RELAY_ADDRESS.
 *
 * The library fetches no stream from these devices. After QV_MSG_PLAY_PROGRESS, and QV_MSG_DEVICE_IN_LAN when
 * the device answers in the LAN or its password passes before the relay and P2P routes, the play ends in
 * QV_MSG_PLAY_EXCEPTION and a report: with QV_ERROR_UNSUPPORTED on the direct route, and with
 * QV_ERROR_BAD_ARGUMENT on the relay, which P2P falls back to. */
QV_API int QV_Play(int session, const char* url, const char* auth, int linkMode, void* window,
                   const char* startTime, const char* stopTime, const char* serverInfo, unsigned forcedKind);

/* Plays a file in cloud storage; the window is optional. Returns 1 when the play is queued, and 0 when the
 * file's key is missing (QV_MSG_PLAY_EXCEPTION with QV_ERROR_NO_DEVICE_KEY); a key that is checked or found
 * in the key store sends QV_MSG_KEY_RESOLVED first. With an "Offset" (a time) it moves the running replay,
 * which goes on at normal speed: QV_MSG_PLAY_STARTED follows after 2 seconds, or QV_MSG_CLOUD_SEEK_FAILED.
 * A replay ends as a device's playback does: with a window it ends by itself, with QV_MSG_PLAYBACK_ENDED and
 * QV_MSG_PLAY_STOPPED; without one it holds the session until the host stops it (see "How a play ends"). */
QV_API int QV_StartCloudReplay(int session, void* window, const char* cloudServerJson,
                               const char* cloudFileJson);

/* Plays a local file from `startMs` on; `key` is not used. Sends QV_MSG_FILE_OPENED and later
 * QV_MSG_FILE_ENDED and QV_MSG_PLAY_STOPPED, or else QV_MSG_PLAY_EXCEPTION. The file that is playing is only
 * moved; any other play ends first, and sends QV_MSG_PLAY_STOPPED if it has a player. An empty path gives
 * QV_ERROR_BAD_ARGUMENT. */
QV_API int QV_PlayFile(int session, const char* path, unsigned startMs, void* window, const char* key);

/* How a play ends
 * ---------------
 * At the end of its range or of its file: the end mark that the data callback gets, the messages that follow,
 * and whether the session is then idle or still holds its play:
 *
 *   play                        | Data | Messages                       | Session
 *   playback, window            | 200  | 5, 4 "Play Stop"               | idle
 *   playback, no window         | 200  | -                              | held
 *   download, window            | 200  | -                              | held
 *   download, no window         | 200  | -                              | held
 *   cached playback             | -    | -                              | held
 *   cloud, window               | 200  | 5, 4 "Play Stop"               | idle
 *   cloud, no window            | 200  | -                              | held
 *   file, window                | -    | 27, 4                          | idle
 *   file, no window             | -    | 27, 4                          | idle
 *   end mark, window, early     | 100  | 28, 4 "Play Stop"              | idle
 *   end mark, window, on time   | 100  | 5 {LastOSDTime}, 4 "Play Stop" | idle
 *   end mark, no window         | 100  | -                              | held
 *   end mark, window, p2p       | 100  | 5, 0                           | held
 *
 * Rows: playback and download are plays of QV_Play_V17 (QV_PLAY_PLAYBACK and QV_PLAY_DOWNLOAD) of 4 seconds
 * of a device's recording, on the direct route; over the relay each ends as there, and so do, over P2P, a
 * playback with a window at the end of its range and a QV_PLAY_P2P_DOWNLOAD with a window. A cached playback
 * is a QV_PLAY_CACHED_PLAYBACK of those 4 seconds, with a window: its stream does not end. cloud is a
 * QV_StartCloudReplay of those 4 seconds, and file a QV_PlayFile of a file of 4 seconds. An end mark row is a
 * playback whose device sends a recording's end mark (QV_DATA_END) and nothing more, on the direct route
 * unless the row says p2p: "early" when the last picture shown is an hour before the end of the range, "on
 * time" when it is 2 seconds or less before it, and over P2P an hour before. On the direct route a session
 * with a window heeds the mark once its player has shown what it holds; over P2P it tells of the mark at once
 * and goes on, until the device's silence breaks the play off.
 *
 * Cells: Data gives the end marks that the data callback has got, 100 QV_DATA_END and 200 QV_DATA_FINAL_END;
 * "-" none. Messages are those that the play sends, in the order in which they come, but for those of its
 * start (QV_MSG_PLAY_PROGRESS, QV_MSG_PLAY_STARTED, QV_MSG_FILE_OPENED and the reports): 0
 * QV_MSG_PLAY_EXCEPTION, 4 QV_MSG_PLAY_STOPPED, 5 QV_MSG_PLAYBACK_ENDED, 27 QV_MSG_FILE_ENDED and 28
 * QV_MSG_PLAYBACK_ENDED_EARLY, each with its text in quotes, or the keys of its JSON object in braces, or
 * nothing when the text is empty; "-" none. Session is "idle" once the play has stopped by itself and closed
 * its stream, as a stop does, and "held" while the play keeps its stream open, 30 seconds later still, until
 * the host stops it. In every row a stop after the end sends QV_MSG_PLAY_STOPPED once more. */

/* Either function stops whichever play the session runs, and drops a start that is still queued.
 * QV_MSG_PLAY_STOPPED follows, also when nothing played, once the session has carried out the stop. A stop
 * made before the session has begun an earlier one takes its place, and the two share one message: so do
 * stops made while the session still carries out a start, and so can stops made a few milliseconds apart.
 * The last of them is always followed by the message. They also end a download of
 * QV_StartDownloadCloudFile_V17 and drop the ranges that wait, without a message of the download's own. */
QV_API int QV_Stop(int session);
QV_API int QV_Stop_V17(int session);

/* Stops the session's play, and starts the last URL of QV_Play again, without its times and `serverInfo`.
 * QV_MSG_PLAY_STOPPED of the old play comes first, then the new play's QV_MSG_PLAY_PROGRESS "Task
 * successfully added to the queue". A stop that follows the restart leaves the session stopped, also while
 * the old play is still ending. A session that has never played a URL of QV_Play is stopped all the same, and
 * the call returns 0; the restart then ends in QV_MSG_PLAY_EXCEPTION with QV_ERROR_BAD_URL, and a report. */
QV_API int QV_ReStartPlay(int session);

/* Writes the session's operation id into `out` (QV_OPERATION_ID_SIZE): from QV_Play_V17 or QV_PlayEx until
 * the stop, the one that the play's reports carry; otherwise that of the session's last cloud replay, which
 * stays after its stop. Fails with no code when there is neither. */
QV_API int QV_GetPlayOperationId(int session, char* out);

/* Punches a P2P link to the device ahead of any play and keeps it alive, so that plays of that device, in
 * any session, start on it or move to it. `p2pServerJson` is optional:
 * {"ServerInfo": [{"ip": text, "port": integer}, ...]}. When given, what can be read of it replaces the
 * device's list of P2P servers; a text that cannot be read is no failure, and leaves that list empty or cut
 * short.
 *
 * It blocks for one series of up to five attempts, 2 seconds apart, which ends with
 * QV_MSG_PRECONNECTION_REPORT and 3 more seconds. It succeeds when the link stands then, and otherwise fails
 * with the last attempt's error, or with QV_ERROR_STOPPED. As the series would begin, the device's link may
 * stand already, whichever session punched it, or be being punched: an attempt of another session's series is
 * under way (the 2 seconds between its attempts and the 3 seconds after its last do not count). Then there is
 * no series and no report, and the call returns at once: 0 when the link stands, and otherwise -1 with no
 * code. A start made while the session's earlier series still runs waits for it up to half a second, and then
 * starts none: it answers for its own description, which is the session's from then on, so that the earlier
 * start answers for it too. A start from another session waits for no series: outside those two cases it runs
 * one of its own beside the first, with its own report and outcome.
 *
 * A preview on the relay whose device has "P2PSwitch" moves to the link 5 seconds after the series. A link
 * that is lost is punched again at once. From then on, or with "RetryNewP2P", a failed series is
 * repeated after 5 minutes, then after 10, 20 and so on. */
QV_API int QV_StartPreConnection(int session, const char* clientId, const char* deviceJson,
                                 const char* serverJson, const char* p2pServerJson);

/* Closes that link, and ends a series under way without a report. Freeing the session does the same, once
 * QV_StartPreConnection has returned. */
QV_API int QV_StopPreConnection(int session);

/* ---- Controlling a playback ---- */
/* What each call returns, and what it then leaves in QV_GetLastError, for each kind of play and state:
 *
 *   play                        | Pause | Resume | Speed2 | Speed1 | Speed0 | Scale | Slow
 *   live, window                | 0/-   | 0/-    | -1/9   | -1/9   | -1/9   | 1/-   | -1/9
 *   live, window, relay         | 0/-   | 0/-    | -1/9   | -1/9   | -1/9   | 1/-   | -1/9
 *   live, no window             | -1/-  | -1/-   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   playback, window            | src   | src    | src    | 0/-    | src    | 1/-   | src
 *   playback, window, relay     | 0/-   | 0/-    | src-   | 0/-    | src-   | 1/-   | src-
 *   playback, no window         | err   | src    | src    | 0/-    | src    | 1/-   | -1/6
 *   playback, no window, relay  | 0/-   | 0/-    | src-   | 0/-    | src-   | 1/-   | -1/6
 *   download, window            | 0/-   | 0/-    | -1/9   | -1/9   | -1/9   | 1/-   | -1/9
 *   download, no window         | -1/-  | -1/-   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   download, paused            | 0/-   | 0/-    | -1/9   | -1/9   | -1/9   | 1/-   | -1/9
 *   cached playback             | 0/102 | 0/102  | -1/9   | -1/9   | -1/9   | 1/-   | -1/9
 *   cloud, window               | src   | src    | src    | 0/-    | -1/5   | 1/-   | src
 *   cloud, no window            | err   | src    | src    | 0/-    | -1/5   | 1/-   | -1/5
 *   file                        | 0/-   | 0/-    | 0/-    | 0/-    | 0/-    | 1/-   | 0/-
 *   url                         | -1/6  | -1/6   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   arrived                     | src   | src    | 0/-    | 0/-    | 0/-    | 1/-   | src
 *   never played                | -1/6  | -1/6   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   stopped live, no window     | -1/-  | -1/-   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   stopped playback, scale 2   | -1/6  | -1/6   | -1/9   | -1/9   | -1/9   | 2/-   | -1/6
 *   stopped playback, no window | -1/-  | -1/-   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   stopped cloud, no window    | -1/-  | -1/-   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *   stopped file                | -1/6  | -1/6   | -1/102 | 0/-    | 0/-    | 1/-   | -1/6
 *   stopped no window, then url | -1/6  | -1/6   | -1/9   | -1/9   | -1/9   | 1/-   | -1/6
 *
 * Rows: live, playback and download are plays of QV_Play_V17 (QV_PLAY_LIVE, QV_PLAY_PLAYBACK and
 * QV_PLAY_DOWNLOAD) with a window or without, on the direct route unless the row says relay; "download,
 * paused" has a window and was paused. A cached playback is a QV_PLAY_CACHED_PLAYBACK, cloud a
 * QV_StartCloudReplay, file a QV_PlayFile of a file without recorded times, and url a play of QV_Play, once
 * it has ended in QV_MSG_PLAY_EXCEPTION. "arrived" is a playback with a window whose stream has fully arrived
 * (QV_DATA_FINAL_END), while its player still shows what it holds. The play ends by itself once the player
 * has shown that (see "How a play ends"), so the state lasts as long as the host holds the picture: after
 * QV_Pause or QV_FrameForward, until QV_Resume. A stopped row is an idle session after that play has stopped;
 * "scale 2" is a playback with a window that had QV_VantrelCtrl(session, 2, ...) taken first, and "no window,
 * then url" is a live play without a window, stopped, and then a play of QV_Play, stopped too.
 *
 * Each call is made on a play of its own: once the play shows a picture, or without one once its stream has
 * begun to arrive (a file once it plays, a cached playback after its first QV_MSG_PLAYBACK_REPORT), with
 * nothing else called on it but what its row says. Speed2, Speed1 and Speed0 are QV_VantrelCtrl(session, 2,
 * 1 or 0, "20240105T100001Z", 0), and Scale is QV_GetScale.
 *
 * Cells: R/E returns R and leaves the code E in QV_GetLastError; with E "-", no code: the last error stays
 * as it was. A number alone is what the call returns or reads, whatever the last error. "src" is the answer
 * of the stream's source: 0 when it takes the call, else -1 with its code. Over the relay, "src-" is 0 or
 * else -1 with no code, and "src+" 0 or else the relay's own number with no code. "err" is 0, or else the
 * code itself in place of -1, also left as the last error. Codes: 5 QV_ERROR_BAD_ARGUMENT, 6
 * QV_ERROR_WRONG_ORDER, 9 QV_ERROR_UNSUPPORTED, 102 QV_ERROR_BASE_PLAYER plus the player's 2 (it has no
 * stream open).
 *
 *   play                        | Frame | Seek     | Range | DecPos | Next
 *   live, window                | -1/9  | -1/10005 | 0/-   | 0/-    | -1/-
 *   live, window, relay         | -1/9  | 5500/-   | 0/-   | 0/-    | -1/-
 *   live, no window             | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   playback, window            | 0/-   | src      | 0/-   | 0/-    | -1/-
 *   playback, window, relay     | 0/-   | src+     | 0/-   | 0/-    | -1/-
 *   playback, no window         | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   playback, no window, relay  | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   download, window            | -1/9  | src      | 0/-   | 0/-    | -1/-
 *   download, no window         | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   download, paused            | -1/9  | src      | 0/102 | -1/5   | -1/-
 *   cached playback             | -1/9  | -1/10005 | 0/102 | 0/-    | 0/-
 *   cloud, window               | 0/-   | src      | 0/0   | 0/-    | -1/-
 *   cloud, no window            | 0/-   | src      | 0/0   | 0/-    | -1/-
 *   file                        | 0/-   | -1/6     | -1/6  | 0/-    | -1/-
 *   url                         | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   arrived                     | 0/-   | 0/-      | 0/-   | 0/-    | -1/-
 *   never played                | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   stopped live, no window     | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   stopped playback, scale 2   | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   stopped playback, no window | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   stopped cloud, no window    | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   stopped file                | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *   stopped no window, then url | -1/6  | -1/6     | -1/6  | -1/5   | -1/-
 *
 * Rows, cells and calls as above. Frame is QV_FrameForward, Seek QV_Seek(session, "20240105T101000Z",
 * "20240105T110000Z"), Range QV_ChangeRange(session, "20240105T101000Z", NULL), DecPos QV_SetDecPos(session,
 * 1000), and Next QV_SetNextRecordInfo for a minute of a device's recording, QV_RECORD_ON_DEVICE. Codes: 5
 * QV_ERROR_BAD_ARGUMENT, 6 QV_ERROR_WRONG_ORDER, 9 QV_ERROR_UNSUPPORTED, 102 QV_ERROR_BASE_PLAYER plus the
 * player's 2 (it has no stream open), 10005 QV_ERROR_BASE_CAS plus 5. 5500 is the relay's own answer.
 *
 * QV_VantrelCtrl goes by the kind of the session's last play even once that has stopped: an idle session
 * counts as a live play, or as the kind that its last QV_Play or QV_PlayFile had. A local file is moved by
 * QV_SetDecPos alone. */

/* QV_Pause holds the picture, and QV_Resume goes on from it; a live picture goes on with the present. The
 * stream of a device's playback or a cloud replay is paused too, but not over the relay, which cannot pause
 * it: there it keeps coming at its pace to the data callback, with a window or without. The stream of a live
 * play, a download or a cached playback keeps coming too, and a download's player is closed until QV_Resume.
 * For a playback without a window, a resume that the device refuses also sends QV_MSG_RESUME_FAILED. Where a
 * resume has to set the device's speed again (after single pictures, or after the library slowed the stream
 * to keep up), a device that refuses the speed still goes on at the one it keeps, and so does the picture:
 * QV_Resume returns 0. */
QV_API int QV_Pause(int session);
QV_API int QV_Resume(int session);

/* Sets the speed. An even `scale` 2k means 2^k times the normal speed, an odd one 2k+1 means 1/2^k of it; so
 * 0 and 1 are normal, 2 is double and 3 is half. `osdTime` (the time on the screen) and `mode` are
 * passed on to the stream's source. Only cloud storage needs the time: without one, or for a `scale` other
 * than 1 to 10, it fails with QV_ERROR_BAD_ARGUMENT. A new speed also ends a pause. For a kind of play that
 * offers it, a negative `scale` gives QV_ERROR_BAD_ARGUMENT; after any failure the speed is as it was. Once
 * all of a playback has arrived (QV_DATA_FINAL_END), it does nothing, and neither does QV_Seek. */
QV_API int QV_VantrelCtrl(int session, int scale, const char* osdTime, unsigned mode);

/* The `scale` of the last speed that was taken, by QV_VantrelCtrl or QV_Slow, also once its play has stopped,
 * until the session's next play begins to fetch its stream or to open its file; before that, and from then
 * on, 1. So the next play's QV_MSG_PLAY_STARTED or QV_MSG_FILE_OPENED already finds 1, and so does the
 * QV_MSG_PLAY_EXCEPTION of a stream that could not be fetched; a play that the authentication callback
 * refuses never begins to fetch, and keeps the scale. -1.0 for a session that is not allocated. */
QV_API float QV_GetScale(int session);

/* Halves the speed, down to a quarter of the normal one; then it fails with QV_ERROR_UNSUPPORTED. */
QV_API int QV_Slow(int session);

/* Always fails, with no code: use QV_VantrelCtrl. */
QV_API int QV_Fast(void);

/* Shows the next picture and holds it, until QV_Resume, which goes on at the normal speed. */
QV_API int QV_FrameForward(int session);

/* Goes on from `startTime` to `stopTime`. A device with "SupportSeek2Playback" answers with
 * QV_DATA_SEEK_END, and the data callback gets nothing until then; QV_MSG_SEEK_TIMEOUT comes after 5 to 10
 * seconds without that answer. Where it can seek, a missing time fails it with no code (a cached playback
 * leaves the player's), and the source is not asked. */
QV_API int QV_Seek(int session, const char* startTime, const char* stopTime);

/* Drops what the player holds, and moves a cloud replay to `startTime`. A device's play goes on as it was:
 * use QV_Seek there. Both times are optional, and `stopTime` is not used. Without a `startTime` a cloud
 * replay goes on too, and the call fails with cloud storage's answer. */
QV_API int QV_ChangeRange(int session, const char* startTime, const char* stopTime);

/* Moves the player of a local file to this millisecond. Past the file's end the player goes on where it was,
 * and at its end the file ends (QV_MSG_FILE_ENDED and QV_MSG_PLAY_STOPPED). The player of any other play
 * stays where it is. A session that is not allocated gives QV_ERROR_BAD_ARGUMENT. */
QV_API int QV_SetDecPos(int session, unsigned positionMs);

enum
{
    QV_RECORD_ON_DEVICE = 1, /* described by a deviceJson and a serverJson */
    QV_RECORD_IN_CLOUD = 2   /* described by a cloudFileJson and a cloudServerJson */
};

/* Names the recording that a QV_PLAY_CACHED_PLAYBACK will need next. What the record cache lacks of it is
 * downloaded in the background, range by range, until the play stops; a further call that finds something
 * missing ends the range under way. Each range, and each route that fails, is reported with
 * QV_MSG_PLAYBACK_REPORT: "ReqDown" is the range and "Stream" what was cached, in seconds since 1970; "Ret"
 * is 1 for success and 2 for failure, with the reason in "Err". The play itself shows no picture, of the
 * cached files or of its stream, and a recording of it yields no file.
 *
 * The times are optional: without `startTime` the range begins in 1970, and without `stopTime` it is too
 * short. Fails with no code for a range under 30 seconds and for a `recordType` other than the two above.
 * Returns 0, and does nothing, when the recording's key is missing, whatever the session plays. */
QV_API int QV_SetNextRecordInfo(int session, const char* clientId, int recordType, const char* recordJson,
                                const char* serverJson, const char* startTime, const char* stopTime);

/* ---- The picture and the sound ---- */
/* A device's play has a player only with a window, and a download not while it is paused; a cloud replay and
 * a local file have one also without a window, and a play of QV_Play has none. A cloud replay without a
 * window and a cached playback give their player no stream, and show nothing. The player's own errors come
 * added to QV_ERROR_BASE_PLAYER. What those that take a session return, and then leave in QV_GetLastError:
 *
 *   play                        | Wnd    | Refresh | Region | Size   | Played | OSD  | Stream
 *   live, window                | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   live, window, relay         | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   live, no window             | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   playback, window            | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   playback, window, relay     | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   playback, no window         | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   playback, no window, relay  | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   download, window            | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   download, no window         | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   download, paused            | -1/102 | -1/102  | -1/102 | -1/102 | 0/-    | -1/- | 0,n,>40
 *   cached playback             | 0/-    | -1/102  | 0/-    | -1/109 | 0/-    | -1/- | 0,n,>40
 *   cloud, window               | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   cloud, no window            | 0/-    | 0/-     | 0/-    | -1/109 | 0/-    | -1/- | 0,0,40
 *   file                        | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | -1/- | n,0,40
 *   url                         | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   arrived                     | 0/-    | 0/-     | 0/-    | 0/-    | >=0    | 0/-  | n,n,>40
 *   never played                | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,0
 *   stopped live, no window     | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   stopped playback, scale 2   | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   stopped playback, no window | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   stopped cloud, no window    | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   stopped file                | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *   stopped no window, then url | -1/102 | -1/6    | -1/6   | -1/6   | 0/-    | -1/- | 0,0,40
 *
 * Rows, cells and calls as in "Controlling a playback". Wnd is QV_ResetPlayWnd with a window, Region
 * QV_SetDisplayRegion(session, 1, a rectangle, a window, true), Size QV_GetPictureSize, Played
 * QV_GetPlayedTime and OSD QV_GetOSDTime; ">=0" reads 0 or more. Stream is QV_StreamInfo, which returns 0
 * in every row; its cell gives the three figures that it reads: a number, ">40" for one above 40, or "n"
 * for what the play has measured so far, 0 or more. Codes: 6 QV_ERROR_WRONG_ORDER, 102 and 109
 * QV_ERROR_BASE_PLAYER plus the player's 2 (it has no stream open) and 9 (it has no picture).
 *
 *   play                        | JPEG   | JPEGEx | Open   | Close | SetVol | GetVol  | Save
 *   live, window                | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   live, window, relay         | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   live, no window             | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   playback, window            | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   playback, window, relay     | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   playback, no window         | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   playback, no window, relay  | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   download, window            | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   download, no window         | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   download, paused            | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | 0/-
 *   cached playback             | -1/109 | -1/109 | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   cloud, window               | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   cloud, no window            | -1/109 | -1/109 | 0/-    | 0/-   | 0/-    | 65535/- | -1/9
 *   file                        | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | -1/181
 *   url                         | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/181
 *   arrived                     | 0/-    | 0/-    | 0/-    | 0/-   | 0/-    | 65535/- | 0/-
 *   never played                | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/181
 *   stopped live, no window     | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   stopped playback, scale 2   | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/181
 *   stopped playback, no window | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   stopped cloud, no window    | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/9
 *   stopped file                | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/181
 *   stopped no window, then url | -1/102 | -1/102 | -1/102 | 0/-   | -1/102 | 0/-     | -1/181
 *
 * Rows, cells and calls as above; the session does not have the sound. JPEG is QV_JPEGCapture to a file that
 * can be written, JPEGEx QV_JPEGCaptureEx, Open and Close QV_OpenSound and QV_CloseSound, SetVol
 * QV_SetVolume(session, 30000), GetVol QV_GetVolume, and Save QV_StartSave of an MP4 file that can be created
 * (see "Recording a play"). Codes: 9 QV_ERROR_UNSUPPORTED, 102 and 109 as above, 181
 * QV_ERROR_CONVERTER_START. */

/* Draws into another window from now on. */
QV_API int QV_ResetPlayWnd(int session, void* window);

/* Draws the current picture again. */
QV_API int QV_RefreshPlay(int session);

typedef struct QV_Rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} QV_Rect;

/* Shows, or with `enable` false no longer shows, a part of the picture in a window. Region 0 is the play's
 * own window, which then shows the whole picture again; a NULL rectangle is the whole picture. */
QV_API int QV_SetDisplayRegion(int session, unsigned region, const QV_Rect* rectangle, void* window,
                               bool enable);

/* When the device's "videoScale" is a shape such as "16:9", the height is the one that gives the width that
 * shape. Fails with QV_ERROR_WRONG_ORDER when an output is NULL. */
QV_API int QV_GetPictureSize(int session, int* width, int* height);

/* The milliseconds played so far; -1 for a session that does not exist. */
QV_API int QV_GetPlayedTime(int session);

/* The time of the picture on the screen: year, month, day, hour, minute, second. Fails with no code while
 * there is none. */
QV_API int QV_GetOSDTime(int session, int time[6]);

enum
{
    QV_TIME_START = 0,
    QV_TIME_END = 1
};

/* The time at which the session's last recording of QV_StartSave starts or ends, written as by QV_GetOSDTime;
 * it is kept after the recording and the play have stopped. Fails with no code when that is not known. */
QV_API int QV_GetSpecificTime(int session, int time[6], unsigned selector);

/* Pictures per second, the bytes of the last second measured, and a total of bytes. The total is set to 40
 * when the stream is opened (a reconnect opens it again), and each packet adds its length as it arrives, the
 * 40-byte stream header among them: so it runs 40 ahead of the QV_DATA_HEADER and QV_DATA_STREAM bytes that
 * the data callback has been given since. A stream that has fallen silent keeps its last figures. A device's
 * play or a cloud replay without a window measures nothing, the end of a play clears the figures, and a local
 * file has no stream and counts only its pictures: the column Stream above gives the figures of each kind of
 * play. */
QV_API int QV_StreamInfo(int session, unsigned* frameRate, unsigned* byteRate, uint64_t* totalBytes);

/* Writes the current picture as a JPEG file (QV_ERROR_FILE_OPEN, QV_ERROR_FILE_WRITE). */
QV_API int QV_JPEGCapture(int session, const char* path);

/* Returns the current picture as JPEG, in a buffer that the host frees with QV_JPEGCaptureExFree. */
QV_API int QV_JPEGCaptureEx(int session, unsigned char** picture, int* size);

/* NULL fails with no code. */
QV_API int QV_JPEGCaptureExFree(unsigned char* picture);

/* One session has the sound at a time: opening it takes it from all others. */
QV_API int QV_OpenSound(int session);
QV_API int QV_CloseSound(int session);

/* The volume runs from 0 to 65535. QV_GetVolume reads 65535 for a session that does not exist. */
QV_API int QV_SetVolume(int session, unsigned short volume);
QV_API unsigned short QV_GetVolume(int session);

/* Writes how the sound of this account's device channel (in decimal) was last set, all values as texts:
 *
 *     {"DevChannel":"1","DevSerial":"...","OpenSound":"true","UseName":"...","Volume":"50"}
 *
 * The text ends in a line feed, which its length counts. Returns that length; 0, with no code, when nothing
 * is known or an argument is missing (NULL, or a `length` below 1); `length` when the text and its NUL do not
 * fit, and then the cut text has no NUL. */
QV_API int QV_GetLocalSoundConfig(const char* serial, const char* channel, const char* user, char* out,
                                  int length);

/* ---- Recording a play ---- */

enum
{
    QV_PACK_MP4 = 1,
    QV_PACK_PS = 2
};

/* Records the running stream of a play with a window, decrypted, from its last key frame on. The recording
 * goes on across a reconnect, and ends with the play at the latest. What it returns for each kind of play is
 * in the column Save of "The picture and the sound": an idle session goes by its last play alone. It also
 * fails with QV_ERROR_UNSUPPORTED while the session records or reconnects, and with QV_ERROR_CONVERTER_START
 * when there is no stream yet or the file cannot be created. */
QV_API int QV_StartSave(int session, const char* path, unsigned packType);

/* Continues in a new file from the next key frame on. Fails with QV_ERROR_WRONG_ORDER when the session does
 * not record or the path is NULL, and with QV_ERROR_CONVERTER_SWITCH. */
QV_API int QV_SwitchFile(int session, const char* path);

/* Completes the file. Fails with no code when the session does not record, and with QV_ERROR_FILE_WRITE when
 * some of the recording could not be written; it has stopped all the same. A cached playback writes no file:
 * there it fails with no code, also after QV_StartSave has returned 0. */
QV_API int QV_StopSave(int session);

/* While the session records, 40 (the size of the stream header) plus the bytes written since QV_StartSave or
 * the last QV_SwitchFile: in the first file, its bytes on disk plus 40. Right after QV_SwitchFile it is 40,
 * and what the old file still takes up to the next key frame counts as well. It is 0 while there is no file,
 * as once it is complete, and in a cached playback, whose recording writes none; -1 for a session that does
 * not exist. While a device's RTP stream plays and no recording of it has begun, it is 40. */
QV_API int QV_GetRecordFileSize(int session);

/* ---- Finding recordings ---- */

/* The `searchType` of QV_StartSearch_V17. Any other value counts as QV_SEARCH_BY_TIME. */
enum
{
    QV_SEARCH_BY_TIME = 1,
    QV_SEARCH_BY_MONTH = 2
};

/* Searches the device's recordings, in place of any search that the session runs, and returns the session
 * index. By time, the files arrive as QV_MSG_SEARCH_PAGE, up to 50 at a time, until a page whose "BeFinish"
 * is 1. By month, the days of `startTime`'s month arrive as QV_MSG_MONTH_SEARCH_DONE. Failures, a bad
 * description among them, arrive as QV_MSG_SEARCH_FAILED or QV_MSG_MONTH_SEARCH_FAILED. */
QV_API int QV_StartSearch_V17(int session, const char* clientId, unsigned searchType, const char* deviceJson,
                              const char* serverJson, const char* startTime, const char* stopTime);

/* The search by time for an older device. Neither text may be empty, and `text` is not used. The URL is
 *
 *     fileSearch://server:port:user:password/text://serial:number:number:startTime:stopTime
 *
 * Returns the session index. A URL of another form, or with a field of more than 127 characters or a time of
 * more than 31 characters, is only logged. Unless the factory password is stored for that user and serial,
 * QV_MSG_SEARCH_FAILED comes with QV_ERROR_PASSWORD_REFUSED and the URL. The search does not reach the
 * device: once a second, until it is stopped, it sends a page of empty files. */
QV_API int QV_StartSearch(int session, const char* url, const char* text);

/* Returns 1 when the session has searched and the stop is queued, 0 when it never has. A search of
 * QV_StartSearch_V17 that has begun still runs to its end. */
QV_API int QV_StopSearch(int session);

/* Asks the device for the cover picture of a recording, which arrives at the `onCover` of
 * QV_SetDataCallBack. The request is a JSON object with the texts Serial, RelayIp, Ticket, PublicKey,
 * StartTime and EndTime, and the integers RelayPort, Channel, Seq and Reconnect. QV_GetlocalRecordCover
 * opens the session's link when it is not open, and with Reconnect 1 replaces it by a new one.
 * QV_LocalRecordCoverConnect only opens it when it is not open, whatever device the open one leads to, and
 * QV_GetlocalRecordCoverEx uses the open link and fails with no code without one. Opening waits for the link.
 * Once the request has been read, a failure also comes as QV_MSG_COVER_FAILED, with the last error. */
QV_API int QV_GetlocalRecordCover(int session, const char* requestJson);
QV_API int QV_LocalRecordCoverConnect(int session, const char* requestJson);
QV_API int QV_GetlocalRecordCoverEx(int session, const char* requestJson);
QV_API int QV_LocalRecordCoverDisconnect(int session);

/* Makes a cover picture of a local video, at its path with ".jpg" appended; this takes 2 to 22 seconds.
 * `*length` is the size of `out`, which receives the cover's path, and becomes that path's length. Returns 0;
 * -1 with no code for a NULL argument, or, once the cover has been tried, for a path that does not fit `out`
 * (a try that failed leaves its error added to QV_ERROR_BASE_PLAYER); or the player's error number. */
QV_API int QV_GetCorverFormLocalVideo(const char* videoPath, char* out, int* length);

/* ---- Downloads and uploads ---- */

/* Downloads an "http://" or "https://" URL into a file. `auth` (Base64 of "user:password") and the request's
 * `body` are optional: NULL leaves either out, while an empty text is sent as it is. Returns a download slot,
 * below QV_MAX_DOWNLOADS, which QV_StopDownload must free, also after the end; -1 with no code when none is
 * free.
 *
 * Sends QV_MSG_DOWNLOAD_STARTED with the URL, or QV_MSG_DOWNLOAD_FAILED: its error is the HTTP status for one
 * of 300 or more (no redirect is followed), 0 for an answer that announces no length, QV_ERROR_DISK_SPACE,
 * QV_ERROR_FILE_OPEN, or that of the connection. The end shows in QV_GetDownloadStatus only,
 * except that a file which cannot be written also gives QV_MSG_DOWNLOAD_FAILED. */
QV_API int QV_StartDownload(const char* url, const char* auth, const char* savePath, const char* body);

/* The same for a file in cloud storage, which is decrypted and written to its "FileName". Without one it goes
 * into "vantrel/Low" in the user's cache folder, under its "FileId" or else "CameraId_BeginTime_EndTime", and
 * is not fetched when it is there already. Such a name ends in "_tmp" until the file is complete; that of an
 * encrypted picture does so for good. An empty description gives QV_ERROR_BAD_ARGUMENT, and one that does not
 * parse QV_ERROR_JSON_PARSE; a call that returns -1 sends no message.
 *
 * QV_MSG_DOWNLOAD_STARTED, and then QV_MSG_DOWNLOAD_ENDED or QV_MSG_DOWNLOAD_FAILED, carry that identifier;
 * a file that is there already gets QV_MSG_DOWNLOAD_ENDED alone.
 * A QV_MSG_DOWNLOAD_ENDED without a text says only that the download is closed, however it went.
 *
 * A download that cannot begin gets QV_MSG_DOWNLOAD_FAILED alone, with that identifier, and the call returns
 * its slot all the same. Its error is QV_ERROR_NO_DEVICE_KEY for a file whose key is missing;
 * QV_ERROR_FILE_OPEN for a file that cannot be opened, a path of more than 259 characters, a file that
 * another cloud download is writing, and a name in the cache with a path separator; or cloud storage's
 * refusal, such as QV_ERROR_BASE_CAS plus 8 for a range that it does not hold.
 *
 * A frame of an encrypted recording that cannot be decrypted (a damaged one) is left out, which costs the
 * file the pictures up to the next key frame, and the download goes on: QV_MSG_DOWNLOAD_ENDED tells of a file
 * that plays. QV_MSG_DOWNLOAD_FAILED with QV_ERROR_DECRYPT comes when the key decrypts none of it, and with
 * QV_ERROR_FILE_WRITE when the file cannot be written; a file named after its identifier is deleted then,
 * except that of a picture that could not be decrypted, which stays, empty, under its "_tmp" name. */
QV_API int QV_StartCloudDownload(const char* cloudServerJson, const char* cloudFileJson);

/* Stops the download, without waiting for its server, and frees its slot. Sends QV_MSG_DOWNLOAD_ENDED without
 * a text, at least twice. A slot that is not in use fails with no code. */
QV_API int QV_StopDownload(int slot);

/* For a URL `*progress` is a percentage, which is 100 once the file is complete and closed, and `*ended` is 1
 * when the transfer has broken off before that. For a cloud file `*progress` is the bytes received, up to
 * INT_MAX, and `*ended` stays 0. A slot that is not in use, or a NULL output, fails with no code. */
QV_API int QV_GetDownloadStatus(int slot, int* ended, int* progress);

/* Downloads a cloud file's range from "BeginTime" to "EndTime" into the session's data callback.
 * Sends QV_MSG_DOWNLOAD_STARTED and then QV_MSG_DOWNLOAD_ENDED for each end mark, or after three tries
 * QV_MSG_DOWNLOAD_FAILED, all without a text. A request closes the running download, sends
 * QV_MSG_DOWNLOAD_STOPPED and starts the oldest range that waits, so make the next one only after that
 * message. With an "Offset" it moves the running download instead. Returns 0 or -1, or one of these;
 * QV_DOWNLOAD_NO_KEY leaves no code. */
enum
{
    QV_DOWNLOAD_BAD_SERVER = -3,
    QV_DOWNLOAD_BAD_FILE = -4,
    QV_DOWNLOAD_NO_KEY = -5
};
QV_API int QV_StartDownloadCloudFile_V17(int session, const char* cloudServerJson, const char* cloudFileJson);

/* Sends QV_MSG_DOWNLOAD_STOPPED. */
QV_API int QV_StopDownloadCloudFile_V17(int session);

/* Uploads a copy of the data to cloud storage, at about 200 KB a second. Returns an upload slot, below
 * QV_MAX_UPLOADS, and sends QV_MSG_UPLOAD_DONE or QV_MSG_UPLOAD_FAILED. Of `cloudFileJson` it uses Session,
 * FileType, and the first 63 characters of FileId and FileName. The slots of finished uploads are used again
 * when no other is free. Fails with no code without data, or when every slot's upload still runs. */
QV_API int QV_StartCloudUpload(const char* cloudServerJson, const char* cloudFileJson, const void* data,
                               int length);

/* ---- Voice talk ---- */
/* One talk runs at a time, as far as the talk mark tells, which all the processes that use this copy of the
 * library share. A talk sets the mark with QV_MSG_TALK_STARTED, and no process owns it: QV_InitLib clears it,
 * and so does any talk that fails, stops or has its id freed, in whichever process. So a process that starts
 * the library while another talks may talk too, and one that ends during a talk without QV_FiniLib leaves the
 * mark set until the next QV_InitLib. */

enum
{
    QV_TALK_CALLBACK_BUSY = -2,
    QV_TALK_START_BUSY = -3
};

/* Sets who receives the audio of the talks that are started with this window id, in place of what an earlier
 * call set for any window id. Returns QV_TALK_CALLBACK_BUSY, with no code, while the talk mark is set. */
QV_API int QV_setVoiceTalkCallback(int windowId, VoiceTalkDataCallBack callback, void* user);

/* Starts a talk and returns its id, which is always 0. While the talk mark is set, whichever process set
 * it, a start fails with QV_TALK_START_BUSY and QV_ERROR_TALK_RUNNING; one made while another is still
 * starting is accepted, and its talk replaces that one. `windowId` is any number: it comes back as the
 * session of QV_MSG_TALK_STARTED, QV_MSG_TALK_FAILED and QV_MSG_TALK_STOPPED, also of the talk that it
 * replaces. The descriptions differ from those of a play:
 *   device   texts Serial, SupportECDH, Token; integers Channel, RealChannel (-1), AudioType, ClientType
 *   server   texts ttsIP (the talk server), casIP, tokenUrl, PublicKey, UUID (absent: the machine's
 *            signature), Capture and TalkPlay (the names of the audio devices; empty: any); integers ttsPort,
 *            casPort, PublicKeyVer, TalkType (1: the device speaks GB/T 28181)
 * Of these, Serial, ttsIP, casIP and tokenUrl, and the integers but RealChannel and PublicKeyVer, are read
 * as a play's serverJson reads its addresses and ports: a value of another type is an error. So are the
 * device's InternetIP, InnerIP, NATType and ISP, and its command and stream ports, which a talk also reads.
 * The talk is encrypted when SupportECDH lists "3" and there is a PublicKey; a key that is not Base64 is
 * logged, and the talk then runs UNENCRYPTED. A refused operation code gives QV_MSG_TALK_FAILED without a
 * text, and the talk may still start after it. A device that has spoken and then stays silent for 15 seconds
 * is given up. QV_MSG_TALK_STOPPED comes when the talk stops and again when its id is freed, and once more
 * before these, with the reason, when the talk server ends the talk.
 *
 * A client id of more than 1023 characters, or a token that makes the talk's URL so long, gives
 * QV_MSG_TALK_FAILED with QV_ERROR_TALK_PARAMETER. A description that cannot be read fails the call, with no
 * message of its own; where an earlier talk has left the id, the call frees it, which sends
 * QV_MSG_TALK_STOPPED. */
QV_API int QV_StartVoiceTalk_V17(int windowId, const char* clientId, const char* deviceJson,
                                 const char* serverJson);

/* Stops the talk and frees its id; this takes half a second at least. Without a talk it fails with no
 * code. */
QV_API int QV_StopVoiceTalk_V17(int talkId);

/* Frees the id of a talk that has failed or stopped by itself. Returns 0. */
QV_API int QV_FreeVoiceSession_V17(int talkId);

/* Write the machine's audio devices (QV_ERROR_AUDIO_DEVICE), in these forms:
 *
 *     {"CaptureList":[{"CaptureName":"...","Serial":0}],"Num":1}
 *     {"Num":1,"PlayList":[{"PlayName":"...","Serial":0}]}
 *
 * Each list ends in a line feed. `length` is the size of `buffer`, at least 1. A list that does not fit is
 * cut, and the result is still 0. */
QV_API int QV_GetVoiceTalkCapture_V17(char* buffer, int length);
QV_API int QV_GetVoiceTalkPlay_V17(char* buffer, int length);

/* Set and return the volume of the device's voice, from 0 to 100: a volume above 100 is taken as 100, and
 * one below 0 as 0. Without a talk of that id they fail with no code. While the talk mark is clear they do
 * nothing and return 0, also for a talk that runs; while it is set, a talk whose audio is not open fails
 * with no code. */
QV_API int QV_setVoiceTalkVolume_V17(int talkId, int volume);
QV_API int QV_getVoiceTalkVolume_V17(int talkId);

/* ---- Device commands ---- */
/* Each returns an operation id, which comes back as the session of the messages that answer it: the one
 * named here, or its _FAILED counterpart and then QV_MSG_COMMAND_ERROR_REPORT. Of `serverJson`, an object,
 * they use casIP and casPort, and resolve a name only when the command runs. `parameterJson` is an object
 * with the text Serial and the keys named here, or null, which counts as an object without keys. A command
 * without a Serial fails with QV_ERROR_OPERATION_CODE_ARGUMENT, and QV_PTZCtrl, which asks for no operation
 * code, as the server answers; the DevSerial of the report is the command's name (below) with an empty
 * Serial.
 *
 * A text key that is a number, an array or an object makes a bad document, and so do a number key that is a
 * text, an array or an object, a negative DefenseStatus or DiskNo, and a LightCfg to be set that is not an
 * array; but the Channel of QV_DevUpgrade_V17, and the keys of QV_PTZPresetCtrl that reach the device
 * directly, count as absent when of another type. A bad document gives the _FAILED message alone, with
 * QV_ERROR_JSON_PARSE; so does a Serial of more than 127 characters, a DefenseActor of more than 3, or a
 * Command, Action or DefenseType of more than 15.
 *
 * The text of an answer names the command: the Serial, and then "-Channel-DefenseType" for an arming,
 * "-Channel-Command-Action" for QV_PTZCtrl, "-Channel-Command-Index" for a preset and "-Channel-Command" for
 * the display, as in "ABC123-1-LEFT-START". A failed arming has {"ErrorId": code, "SerialChannel": that name}
 * instead, and a read of the lights its JSON object; both end in a line feed. The text is empty for a bad
 * document, for QV_MSG_FORMAT_REFUSED, for a failure that the polling of a format finds, and for both answers
 * of QV_SetSwitchEnable.
 *
 * The commands run one at a time, in order. Either finish function drops those that have not begun. */

/* DefenseType and DefenseActor (texts), DefenseStatus, Channel. QV_MSG_DEFENCE_DONE. */
QV_API int QV_DevDefence_V17(const char* clientId, const char* parameterJson, const char* serverJson);

/* Channel. QV_MSG_UPGRADE_DONE. */
QV_API int QV_DevUpgrade_V17(const char* clientId, const char* parameterJson, const char* serverJson);

/* Enable, SoundType. QV_MSG_ALARM_SOUND_DONE. */
QV_API int QV_SetAlarmSound(const char* clientId, const char* parameterJson, const char* serverJson);

/* Reads the indicator lights (QV_MSG_GET_LIGHT_DONE), or with `set` writes up to 20 of them
 * (QV_MSG_SET_LIGHT_DONE). Both use LightCfg: [{"Index": integer, "Light": integer}, ...]. */
QV_API int QV_DevLightCfg(const char* clientId, const char* parameterJson, const char* serverJson, bool set);

/* Command and Action (texts), Channel, Speed. QV_MSG_PTZ_DONE. */
QV_API int QV_PTZCtrl(const char* clientId, const char* parameterJson, const char* serverJson);

/* Command (text), Channel, Index; to reach the device directly also InnerIP, InnerCmdPort, InternetIP,
 * InternetCmdPort and NATType. QV_MSG_PRESET_DONE. */
QV_API int QV_PTZPresetCtrl(const char* clientId, const char* parameterJson, const char* serverJson);

/* Command (text), Channel. QV_MSG_DISPLAY_DONE. */
QV_API int QV_DisplayCtrl(const char* clientId, const char* parameterJson, const char* serverJson);

/* Channel, Enable, OperateType, and the addresses of QV_PTZPresetCtrl. QV_MSG_SWITCH_ENABLE_DONE. A NULL
 * text fails with no code. */
QV_API int QV_SetSwitchEnable(const char* clientId, const char* parameterJson, const char* serverJson);

/* DiskNo (0 for the first disk). QV_MSG_FORMAT_STARTED, or QV_MSG_FORMAT_REFUSED. The device is then polled
 * every second: a failure arrives as QV_MSG_FORMAT_FAILED, while the end shows only in the progress. */
QV_API int QV_FormatDisk_V17(const char* clientId, const char* parameterJson, const char* serverJson);

/* The percentage that the device's last format has reached; -1, with no code, when it has had none. Before
 * QV_InitLib, and once the finish has begun, it fails as the commands do: with QV_ERROR_NO_RESOURCE, but with
 * no code once QV_FiniLib has returned. */
QV_API int QV_GetFormatProgress_V17(const char* serial);

/* ---- Configuring older devices ---- */

/* Arm, disarm and format an older device. The URL is "KestraConfig://address:port:user:password:serial:path";
 * the password is the factory's, or the default-password marker when that is stored. An empty text, a
 * negative disk number, a URL of more than 255 characters or a serial of more than 63 gives
 * QV_ERROR_BAD_ARGUMENT. `user` is not used.
 *
 * The results and the messages are those of the commands above, with no report, and with the serial as text:
 * what stands between the URL's last two colons, even in a URL that lacks a field. A format that runs can
 * also end in QV_MSG_FORMAT_MEDIUM_ERROR or QV_MSG_FORMAT_REFUSED. Its progress, which is the device's
 * whatever the disk number, ends at 100 or 101, or falls back to 0. */
QV_API int QV_SetDevDefense(const char* url, const char* type, unsigned status, void* user);
QV_API int QV_FormatDisk(const char* url, int diskNumber, void* user);
QV_API int QV_GetFormatProgress(const char* url, int diskNumber, void* user);

/* One HTTP GET, PUT or DELETE of a device's configuration URL, which must not be empty. `auth` (Base64 of
 * "user:password") is optional: NULL sends no credentials, an empty text empty ones. They wait, up to 5
 * seconds for each step, and return 0, -1, or an HTTP status of 300 or more; a GET whose body does not arrive
 * returns its status too, with QV_ERROR_RECEIVE. `length` is the size of `out`, which gets what fits of the
 * answer and a NUL, or the number of bytes in `body`, which ends at its first NUL; a PUT of an empty body
 * fails with QV_ERROR_BAD_ARGUMENT.
 *
 * For a "KestraConfig" URL, whose password is as for the functions above, the first two post a command
 * instead, an empty one and `body`, and do not use `auth`. They return 0 when the reply's <Status> is 200,
 * else -1: with that status, with QV_ERROR_XML_CONTENT for a reply without one, with
 * QV_ERROR_PASSWORD_REFUSED for another password (and send nothing), with QV_ERROR_BAD_URL for a URL that
 * lacks a field, or with the error of the request. */
QV_API int QV_GetDevConfigInfo(const char* url, const char* auth, char* out, int length);
QV_API int QV_SetDevConfigInfo(const char* url, const char* auth, const char* body, int length);
QV_API int QV_DeleteDevConfigInfo(const char* url, const char* auth);

/* ---- Stored keys and passwords ---- */
/* The key store keeps the secrets of each account apart, encrypted, in a file that only this machine can
 * read. A secret has at most QV_SECRET_SIZE-1 characters. The store sets no last error, except
 * QV_ERROR_NO_RESOURCE for a NULL text of QV_ProcDevCurrentKey_V17, and QV_ERROR_FUNCTION_MISSING when it
 * reads or writes its file before the machine-signature library has been loaded in this process: before the
 * first QV_InitLib, or while that library has never loaded. It then saves nothing and leaves the file as it
 * was, but what changes is not lost: the first save after QV_InitLib has loaded that library writes it too,
 * and the next process reads it. Only a secret of a device and account, or an account's choice, that the file
 * holds as well goes back to the file's value when QV_InitTRVSLib loads it. */

enum
{
    QV_KEY_NO_USER = -2,  /* the user name is empty */
    QV_KEY_NO_RECORD = -3 /* this account has stored no key of this device */
};

/* `keyMd5` names a device's key: it is the MD5 of the key's MD5, each as lower-case hexadecimal text. A key
 * in `key` (QV_SECRET_SIZE) is checked against it and stored, beside the device's earlier keys; an empty
 * `key` is filled from the store. Returns 0, -1 (no serial, or the key does not match or is not stored) or
 * one of the above. A NULL text gives QV_ERROR_NO_RESOURCE. `flag` is not used. */
QV_API int QV_ProcDevCurrentKey_V17(const char* serial, const char* keyMd5, char* key, const char* user,
                                    bool flag);

/* When `password` (QV_SECRET_SIZE) is empty or the default-password marker, replaces it with the older
 * device's stored password, and fails when there is none. A NULL text fails with no code. */
QV_API int QV_GetDevPwd_V16(const char* serial, const char* user, char* password);

/* Stores it. Fails for a NULL text, with no code, and when the file cannot be written, as before the first
 * start (see above); the password is known all the same. */
QV_API int QV_SetDevPwd_V16(const char* serial, const char* user, const char* password);

enum
{
    QV_USER_INFO_QUERY = 0,
    QV_USER_INFO_SET = 1
};

/* Sets or asks whether this account's secrets are saved, which they are until it chooses otherwise; choosing
 * so forgets those stored. Returns the choice as 0 or 1; -1 for a NULL name or an account that has not
 * chosen; -2 when the choice could not be saved. */
QV_API int QV_HandleUserInfo(const char* user, bool save, unsigned flag);

/* ---- The network and this machine ---- */

enum
{
    QV_LAN_CREDENTIALS_REFUSED = -2
};

/* Asks over HTTP whether the older device with this serial is at this address, and waits for the answer.
 * Returns 0 when it is, QV_LAN_CREDENTIALS_REFUSED, or -1: with no code for another device, with
 * QV_ERROR_XML_PARSE or QV_ERROR_XML_CONTENT for a bad answer, else with the request's error. */
QV_API int QV_CheckIsInLan(const char* ip, int port, const char* user, const char* password,
                           const char* serial, int timeoutMs);

/* The same for a current device, whose operation code is fetched from the cloud access server first. Returns
 * 0, or -1: with the cloud access error, or with a last error of 0 when another device has answered. */
QV_API int QV_CheckIsInLanv17(const char* clientId, const char* serial, const char* deviceIp,
                              unsigned short devicePort, const char* casIp, int casPort);

/* The same from the descriptions of a play; returns 1 when the device can be reached directly, else 0, and
 * -1 for a bad argument or description. Of these it reads only Serial, InnerIP, InnerCmdPort, InternetIP,
 * InternetCmdPort and devNATType, and casIP and casPort, each as an address or a port of serverJson: so
 * {"Serial": 1} or "InnerCmdPort": "9010" gives QV_ERROR_JSON_PARSE. The answer is remembered for later
 * plays and checked every five minutes, while the library runs. */
QV_API int QV_CheckDeviceDirect(const char* clientId, const char* deviceJson, const char* serverJson);

/* Registers devices for those background checks, so that their first play already knows the answer, which no
 * message tells:
 *
 *     {"deviceInfoArray": [{"DevSerial", "ClientSession", "CasIp", "LocalIP", "NatIp" (texts),
 *                           "CASPort", "LocalCmdPort", "NatCmdPort", "NatType" (integers)}, ...]}
 *
 * For a bad document the result itself is QV_ERROR_JSON_PARSE, with no code; devices before the fault stay
 * registered. Devices registered before QV_InitLib or after QV_FiniLib are checked from the next start on. */
QV_API int QV_CheckAllDeviceNetInfo(const char* devicesJson);

enum
{
    QV_CACHE_DIRECT = 0,        /* what the checks above have found, and the registered devices */
    QV_CACHE_REVERSE_DIRECT = 1 /* the cloud access client's list of reverse direct devices */
};

typedef struct ClearCacheParam
{
    char serial[72];
    int32_t kind;   /* a QV_CACHE_ value; any other gives QV_ERROR_BAD_ARGUMENT */
    int32_t single; /* 1: only this serial; any other value: all devices */
} ClearCacheParam;

/* Forgets what a cache holds. Clearing QV_CACHE_DIRECT for all devices waits for a check under way. For
 * QV_CACHE_REVERSE_DIRECT the result is the client's own, or -1 with no code when it is not loaded. */
QV_API int QV_ClearDeviceCacheInfo(const ClearCacheParam* param);

/* Writes the public address that the NAT detection has found into `out` (QV_IP_ADDRESS_SIZE). Fails with no
 * code while there is none, and for NULL. */
QV_API int QV_GetClientInternetIP(char* out);

/* Asks a cloud access server from which address (`out`, QV_IP_ADDRESS_SIZE) and port (optional) it sees the
 * client, and waits for the answer. A NULL server or `out`, or a negative port, fails with no code. */
QV_API int QV_QueryClientInternetIP(const char* serverIp, int port, char* out, int* outPort);

/* Writes {"HDSign":"...","ComputerName":"..."} into `out` (QV_HDSIGN_SIZE): the machine's signature, and its
 * name in Base64. Fails with QV_ERROR_FUNCTION_MISSING when the machine-signature library is not loaded, and
 * with no code for NULL. */
QV_API int QV_GetHDSign(char* out);

#ifdef __cplusplus
}
#endif

#endif
