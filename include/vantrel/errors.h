/* The error codes of Vantrel: what QV_GetLastError returns, and what a message carries as its error. */
#ifndef VANTREL_ERRORS_H
#define VANTREL_ERRORS_H

/* Calls and resources. */
enum
{
    /* No failure. */
    QV_ERROR_NONE = 0,
    /* An argument is missing or invalid, or a session index lies outside 0..1023. */
    QV_ERROR_BAD_ARGUMENT = 5,
    /* The call does not fit the state: already started, not playing, not recording. */
    QV_ERROR_WRONG_ORDER = 6,
    /* Memory, a thread or another resource could not be had. */
    QV_ERROR_NO_RESOURCE = 7,
    /* This kind of play does not offer the operation, or not at this moment. */
    QV_ERROR_UNSUPPORTED = 9,
    /* The portable runtime did not start. */
    QV_ERROR_RUNTIME_START = 13,
    /* An XML text, or the P2P key configuration, could not be read. */
    QV_ERROR_XML_PARSE = 22,
    /* An XML text lacks a required element. */
    QV_ERROR_XML_CONTENT = 23,
    /* A URL could not be read. */
    QV_ERROR_BAD_URL = 25,
    /* A JSON text could not be read, or holds a value of the wrong kind. */
    QV_ERROR_JSON_PARSE = 42
};

/* Files, recordings and the record cache. */
enum
{
    /* A file could not be opened or created. */
    QV_ERROR_FILE_OPEN = 10,
    /* A file could not be written. */
    QV_ERROR_FILE_WRITE = 11,
    /* The disk has no room for the download, or its free space could not be read. */
    QV_ERROR_DISK_SPACE = 33,
    /* A playback by file found no recording, or no next one. */
    QV_ERROR_NO_RECORDING = 39,
    /* The converter of a cache file could not be allocated. Not given at present: such a failure gives
     * QV_ERROR_NO_RESOURCE. */
    QV_ERROR_CONVERTER_CREATE = 180,
    /* There is no stream header to record from yet, or the re-packager refused it or the target file. */
    QV_ERROR_CONVERTER_START = 181,
    /* The recording could not be continued in the new file. */
    QV_ERROR_CONVERTER_SWITCH = 182,
    /* The stream analyser of a cache file could not be created. */
    QV_ERROR_ANALYZER_CREATE = 190,
    /* An encrypted download could not be decrypted or converted. */
    QV_ERROR_DECRYPT = 2029,
    /* A cache download ended 5 seconds or more away from the end of its range. */
    QV_ERROR_DOWNLOAD_INCOMPLETE = 2041,
    /* A cache download went on in a further file, which starts after its range does. */
    QV_ERROR_DOWNLOAD_SPLIT = 2042,
    /* The data of a cache download starts after its range does. */
    QV_ERROR_DOWNLOAD_LATE_START = 2043,
    /* The cache or its disk is full, and no cache file can be reused. */
    QV_ERROR_CACHE_FULL = 2060
};

/* Connections and HTTP. An HTTP status of 300 or more is reported as it stands. */
enum
{
    /* A socket could not be created. */
    QV_ERROR_SOCKET = 15,
    /* The connection failed. */
    QV_ERROR_CONNECT = 16,
    /* Sending failed or timed out. */
    QV_ERROR_SEND = 17,
    /* Receiving failed, or the stream of a playback or a download broke off. */
    QV_ERROR_RECEIVE = 18,
    /* No response head came in time, or the transport of a playback reported a failure. */
    QV_ERROR_HEAD_TIMEOUT = 20,
    /* A host name could not be resolved. */
    QV_ERROR_RESOLVE = 21,
    /* The TLS handshake failed, or the server's certificate did not verify. */
    QV_ERROR_TLS = 41,
    /* An older device cannot be reached at the port of its stream URL. */
    QV_ERROR_PORT_UNREACHABLE = 56,
    /* The relay server of the record-cover link is unreachable. */
    QV_ERROR_COVER_RELAY = 300
};

/* The sibling libraries. */
enum
{
    /* The player did not load. */
    QV_ERROR_LOAD_PLAYER = 2,
    /* The talk client did not load. */
    QV_ERROR_LOAD_TALK = 4,
    /* The player lacks a function. */
    QV_ERROR_PLAYER_FUNCTION_MISSING = 27,
    /* The talk client lacks a function. */
    QV_ERROR_TALK_FUNCTION_MISSING = 29,
    /* The STUN client did not load. */
    QV_ERROR_LOAD_STUN = 37,
    /* The STUN client or the talk client lacks its start or finish function. */
    QV_ERROR_INIT_FUNCTION_MISSING = 38,
    /* Any other sibling library lacks a function. */
    QV_ERROR_FUNCTION_MISSING = 43,
    /* The cloud access client, or the record-file editor, did not load. */
    QV_ERROR_LOAD_CAS = 44,
    /* The machine-signature library did not load. */
    QV_ERROR_LOAD_HOSTMARK = 46,
    /* The talk client reported a failure when it was started. */
    QV_ERROR_TALK_INIT = 52,
    /* The STUN client failed to start. */
    QV_ERROR_STUN_INIT = 53,
    /* The relay stream client did not load. */
    QV_ERROR_LOAD_RELAY = 67,
    /* A call into a sibling library failed without a code of its own here. */
    QV_ERROR_LIBRARY_CALL = 999
};

/* Keys, passwords, operation codes and tokens. */
enum
{
    /* The machine signature is not available. */
    QV_ERROR_NO_MACHINE_SIGNATURE = 47,
    /* The device's password is wrong, or none is stored. */
    QV_ERROR_PASSWORD_REFUSED = 401,
    /* The stream is encrypted and no matching key was given or is stored. */
    QV_ERROR_NO_DEVICE_KEY = 2012,
    /* The client id, the serial or the server address of a code request is missing. */
    QV_ERROR_OPERATION_CODE_ARGUMENT = 2056,
    /* No cloud access server is known for the device. */
    QV_ERROR_NO_CAS_SERVER = 2057,
    /* There is no token callback, or no client id to ask it with. */
    QV_ERROR_NO_TOKEN_SOURCE = 2058,
    /* The token callback gave no usable token. */
    QV_ERROR_NO_TOKEN = 2059
};

/* Fetching a stream. */
enum
{
    /* A stream was started on an invalid transport session. */
    QV_ERROR_TRANSPORT_SESSION = -100,
    /* No strategy for choosing the route could be created. */
    QV_ERROR_NO_STRATEGY = 48,
    /* A preview could not be moved off the relay (in switch reports only). */
    QV_ERROR_SWITCH_FAILED = 49,
    /* A relay client could not be created; reported with QV_ERROR_BASE_RELAY added. */
    QV_ERROR_RELAY_CLIENT_CREATE = 69,
    /* Every relay session id is in use; reported with QV_ERROR_BASE_RELAY added. */
    QV_ERROR_RELAY_NO_SESSION_ID = 70,
    /* The relay session does not exist; reported with QV_ERROR_BASE_RELAY added. */
    QV_ERROR_RELAY_NO_SESSION = 71,
    /* The play was forced to the relay, so its proxy was not tried (in reports only). */
    QV_ERROR_PROXY_SKIPPED = 83,
    /* The server description holds no usable relay address. */
    QV_ERROR_NO_RELAY_ADDRESS = 2018,
    /* The stream header did not come in time. */
    QV_ERROR_NO_STREAM_HEADER = 2027,
    /* The host stopped the work before it had begun, or while it waited for data. */
    QV_ERROR_STOPPED = 2028,
    /* The operation code is invalid for an unencrypted stream through the proxy. */
    QV_ERROR_PROXY_OPERATION_CODE = 2070,
    /* The first stream data did not come in time. */
    QV_ERROR_NO_STREAM_DATA = 2071,
    /* The device did not answer a seek. */
    QV_ERROR_SEEK_TIMEOUT = 2072
};

/* The device and its storage. */
enum
{
    /* The device's disk is not formatted. */
    QV_ERROR_DISK_UNFORMATTED = 510,
    /* The device has no disk. */
    QV_ERROR_NO_DISK = 511,
    /* The device's disk has a medium error. */
    QV_ERROR_DISK_MEDIUM = 512,
    /* The device's disk is being formatted already. */
    QV_ERROR_DISK_FORMATTING = 513,
    /* The device's disk is in an unknown state. */
    QV_ERROR_DISK_ABNORMAL = 514,
    /* The device cannot serve requests now; neither a stream nor a poll is retried. */
    QV_ERROR_DEVICE_UNAVAILABLE = 801
};

/* Voice talk. Where only a number is known, it is the audio library's own error. */
enum
{
    /* The client id, the token or the URL of a talk is too long. */
    QV_ERROR_TALK_PARAMETER = 101,
    /* The talk client made no talk handle. */
    QV_ERROR_TALK_CREATE = 2006,
    /* The talk client refused the data callback. */
    QV_ERROR_TALK_DATA_CALLBACK = 2007,
    /* The talk client refused the message callback. */
    QV_ERROR_TALK_MESSAGE_CALLBACK = 2008,
    /* The talk server wants a fresh operation code and token; it is asked once more. */
    QV_ERROR_TALK_CREDENTIALS = 50009,
    /* No sound device, or not the wanted one (also the audio library's errors 5 and 6). */
    QV_ERROR_AUDIO_DEVICE = 60001,
    /* The audio library's error 14. */
    QV_ERROR_AUDIO_14 = 60026,
    /* The audio library's error 2. */
    QV_ERROR_AUDIO_2 = 60027,
    /* The audio library's error 3. */
    QV_ERROR_AUDIO_3 = 60028,
    /* The audio library's error 4. */
    QV_ERROR_AUDIO_4 = 60029,
    /* The audio library's error 7. */
    QV_ERROR_AUDIO_7 = 60030,
    /* The audio library's error 8. */
    QV_ERROR_AUDIO_8 = 60031,
    /* The audio library's error 9. */
    QV_ERROR_AUDIO_9 = 60032,
    /* The audio library's error 10. */
    QV_ERROR_AUDIO_10 = 60033,
    /* The audio library's error 11. */
    QV_ERROR_AUDIO_11 = 60034,
    /* The audio library's error 12. */
    QV_ERROR_AUDIO_12 = 60035,
    /* The audio library's error 13. */
    QV_ERROR_AUDIO_13 = 60036,
    /* The audio library's error 99. */
    QV_ERROR_AUDIO_99 = 60037,
    /* A talk is running already, in this process or in another one. */
    QV_ERROR_TALK_RUNNING = 60100
};

/* The error of another library, or of the host's token callback, is reported added to one of these. */
enum
{
    /* The player, in any call but the two below. */
    QV_ERROR_BASE_PLAYER = 100,
    /* The host's token callback, whose codes are negative. */
    QV_ERROR_BASE_TOKEN = 6500,
    /* The cloud access client. */
    QV_ERROR_BASE_CAS = 10000,
    /* The player, when it opens a stream. */
    QV_ERROR_BASE_PLAYER_OPEN = 10100,
    /* The cloud access client, in a message about a talk over its channel. Not given at present: every talk
     * goes through the talk server. */
    QV_ERROR_BASE_CAS_TALK = 10200,
    /* The relay stream client. */
    QV_ERROR_BASE_RELAY = 20000,
    /* The player, when it starts to play. */
    QV_ERROR_BASE_PLAYER_PLAY = 20100,
    /* The talk client and its server. */
    QV_ERROR_BASE_TALK = 50000
};

/* QV_ERROR_BASE_TOKEN plus the results of the account service behind the host's token callback. */
enum
{
    /* -101: the machine signature was refused. */
    QV_ERROR_TOKEN_MACHINE_SIGNATURE = 6399,
    /* -10: too many tokens were asked for. */
    QV_ERROR_TOKEN_LIMIT = 6490,
    /* -9: the share is invalid. */
    QV_ERROR_TOKEN_SHARE_INVALID = 6491,
    /* -8: the token has expired. */
    QV_ERROR_TOKEN_EXPIRED = 6492,
    /* -7: the service's cache failed. */
    QV_ERROR_TOKEN_CACHE = 6493,
    /* -6: no permission. */
    QV_ERROR_TOKEN_PERMISSION = 6494,
    /* -5: the client session does not exist. */
    QV_ERROR_TOKEN_NO_SESSION = 6495,
    /* -4: the service met an exception. */
    QV_ERROR_TOKEN_EXCEPTION = 6496,
    /* -3: a parameter is wrong. */
    QV_ERROR_TOKEN_PARAMETER = 6497,
    /* -2: the service's database failed. */
    QV_ERROR_TOKEN_DATABASE = 6498,
    /* -1: any other failure. */
    QV_ERROR_TOKEN_COMMON = 6499
};

/* QV_ERROR_BASE_CAS plus those errors of the cloud access client that Vantrel acts on. An error whose cause
 * only that client knows is named by its number, and described by what Vantrel does about it. */
enum
{
    /* A direct or P2P stream is worth another attempt. */
    QV_ERROR_CAS_1 = 10001,
    /* The key of the operation code is no longer valid; both are fetched again. */
    QV_ERROR_CAS_OPERATION_KEY = 10003,
    /* No other route is tried, and hole punching ends at once. */
    QV_ERROR_CAS_4 = 10004,
    /* A device command is not sent again. */
    QV_ERROR_CAS_6 = 10006,
    /* A device command is not sent again. */
    QV_ERROR_CAS_7 = 10007,
    /* A device command is not sent again. */
    QV_ERROR_CAS_37 = 10037,
    /* The operation code is no longer valid; it is fetched again. */
    QV_ERROR_CAS_OPERATION_CODE = 10042,
    /* The device has no stream resources left; the play is forced to the relay. */
    QV_ERROR_CAS_NO_STREAM_RESOURCE = 10045,
    /* The P2P pre-connection is gone; it is rebuilt. */
    QV_ERROR_CAS_LINK_LOST_49 = 10049,
    /* A stream over a pre-connection is worth another attempt. */
    QV_ERROR_CAS_51 = 10051,
    /* No other route is tried. */
    QV_ERROR_CAS_53 = 10053,
    /* The P2P pre-connection is gone; it is rebuilt. */
    QV_ERROR_CAS_LINK_LOST_54 = 10054,
    /* No other route is tried. */
    QV_ERROR_CAS_57 = 10057,
    /* A device command is not sent again. */
    QV_ERROR_CAS_70 = 10070,
    /* The device has no storage medium to format. */
    QV_ERROR_CAS_NO_STORAGE = 10086,
    /* The device is formatting already. */
    QV_ERROR_CAS_FORMATTING = 10087,
    /* The device tried to format and failed. */
    QV_ERROR_CAS_FORMAT_FAILED = 10088,
    /* Nothing is retried; a format poll reports it as QV_ERROR_DEVICE_UNAVAILABLE. */
    QV_ERROR_CAS_DEVICE_UNAVAILABLE = 10121,
    /* A device command is not sent again. */
    QV_ERROR_CAS_122 = 10122,
    /* The server could not verify the user's rights. */
    QV_ERROR_CAS_USER_RIGHTS = 10126,
    /* No other route is tried. */
    QV_ERROR_CAS_127 = 10127,
    /* The user has no machine signature associated. */
    QV_ERROR_CAS_MACHINE_SIGNATURE = 10128,
    /* The device does not support the defence type. */
    QV_ERROR_CAS_DEFENCE_TYPE = 10131,
    /* A cloud-storage stream is worth another attempt. */
    QV_ERROR_CAS_148 = 10148,
    /* A direct or P2P stream is worth another attempt. */
    QV_ERROR_CAS_203 = 10203,
    /* A direct or P2P stream is worth another attempt. */
    QV_ERROR_CAS_204 = 10204,
    /* The link to the device failed; its direct route is checked anew before the next play. */
    QV_ERROR_CAS_DIRECT_FAILED = 10209,
    /* A stream over a pre-connection is worth another attempt. */
    QV_ERROR_CAS_212 = 10212,
    /* The P2P pre-connection is gone; the stream is worth another attempt, and it is rebuilt. */
    QV_ERROR_CAS_LINK_LOST_213 = 10213,
    /* As QV_ERROR_CAS_NO_STREAM_RESOURCE. */
    QV_ERROR_CAS_NO_STREAM_RESOURCE_291 = 10291,
    /* Hole punching ends at once. */
    QV_ERROR_CAS_297 = 10297,
    /* Reported for a running stream; the host gets QV_MSG_PLAY_EXCEPTION. */
    QV_ERROR_CAS_960 = 10960
};

/* QV_ERROR_BASE_RELAY plus those errors of the relay stream client that Vantrel acts on, named in the same
 * way. "Final" means that neither the open is repeated nor another route is tried. */
enum
{
    /* The open is not repeated. */
    QV_ERROR_RELAY_5400 = 25400,
    /* Final; no other relay address and no move to the proxy is tried either. */
    QV_ERROR_RELAY_5402 = 25402,
    /* The open is not repeated, and no move to the proxy is tried. */
    QV_ERROR_RELAY_5403 = 25403,
    /* Final; no other relay address is tried either. */
    QV_ERROR_RELAY_5404 = 25404,
    /* The stream token has expired. */
    QV_ERROR_RELAY_TOKEN_EXPIRED = 25406,
    /* The open is not repeated. */
    QV_ERROR_RELAY_5407 = 25407,
    /* Final; no move to the proxy is tried either. */
    QV_ERROR_RELAY_5409 = 25409,
    /* Final. */
    QV_ERROR_RELAY_5410 = 25410,
    /* The play is not allowed: by the relay, or by the host's authentication callback. */
    QV_ERROR_AUTH_FAILED = 25411,
    /* The open is not repeated, and no move to the proxy is tried. */
    QV_ERROR_RELAY_5415 = 25415,
    /* No other relay address is tried. */
    QV_ERROR_RELAY_5416 = 25416,
    /* Final; no move to the proxy is tried either. */
    QV_ERROR_RELAY_5451 = 25451,
    /* The open is not repeated. */
    QV_ERROR_RELAY_5452 = 25452,
    /* The open is not repeated. */
    QV_ERROR_RELAY_5491 = 25491,
    /* No other relay address is tried. */
    QV_ERROR_RELAY_5507 = 25507,
    /* The open is not repeated, and no move to the proxy is tried. */
    QV_ERROR_RELAY_5544 = 25544,
    /* No move to the proxy is tried. */
    QV_ERROR_RELAY_5545 = 25545,
    /* The open is not repeated, and no other relay address is tried. */
    QV_ERROR_RELAY_5546 = 25546,
    /* No other relay address is tried. */
    QV_ERROR_RELAY_5547 = 25547,
    /* Final; no move to the proxy is tried either. */
    QV_ERROR_RELAY_6106 = 26106,
    /* The relay got no stream from the device for 15 seconds. */
    QV_ERROR_RELAY_STREAM_TIMEOUT = 26519,
    /* The device closed its connection to the relay. */
    QV_ERROR_RELAY_DEVICE_CLOSED = 26520
};

#endif
