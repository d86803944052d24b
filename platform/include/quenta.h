// The relay stream client (libquenta), linked by name.
#pragma once

#include <annotations.h>

#include <cstddef>
#include <cstdint>
#include <memory>

enum QuentaError : int32_t
{
    QUENTA_OK = 0,
    QUENTA_ERROR_PARAMETER = 5400,
    QUENTA_ERROR_OFFLINE = 5404,
    QUENTA_ERROR_TOKEN = 5406,
    QUENTA_ERROR_NO_VIDEO = 5452,
    QUENTA_ERROR_NO_RECORDING = 5491,
    QUENTA_ERROR_NOT_STARTED = 5500,
    QUENTA_ERROR_PROXY_REFUSED = 5502,
    QUENTA_ERROR_CONNECT_REFUSED = 5503
};

enum QuentaDataType : unsigned int
{
    QUENTA_DATA_HEADER = 1,
    QUENTA_DATA_STREAM = 2,
    QUENTA_DATA_FINAL_END = 3,
    QUENTA_DATA_STREAM_KEY = 6,
    // A code as a decimal text; the length counts its NUL.
    QUENTA_DATA_MESSAGE = 7,
    QUENTA_DATA_NEW_HEADER = 11,
    // Everything after this packet comes from the new position. Only a seek with an id is answered.
    QUENTA_DATA_SEEK_DONE = 21
};

// The texts of QUENTA_DATA_MESSAGE that end a stream.
constexpr char QUENTA_MESSAGE_STREAM_TIMEOUT[] = "6519";
constexpr char QUENTA_MESSAGE_DEVICE_CLOSED[] = "6520";

// One relay session: set it up, start it, stop it. The stream callback runs on the session's own thread,
// and never after stop() or the destructor has returned. The token callback runs inside start().
class PLATFORM_API ClientApi
{
public:
    using StreamCallback = void (*)(const char* data, unsigned long long length, unsigned int dataType,
                                    void* user);
    using FetchTokenCallback = bool (*)(char* buffer, int size, void* user);
    using LogCallback = void (*)(const char* text);

    // Costs are milliseconds, negative when the step was not made. Each text may be null.
    struct StreamReport
    {
        const char* streamKey;
        int32_t finalError;
        uint8_t reserved1[28];
        const char* vtduAddress;
        uint16_t vtduPort;
        const char* proxyAddress;
        uint16_t proxyPort;
        int32_t vtmDnsCost;
        int32_t connectVtmTime;
        int32_t vtmRedirectCost;
        uint8_t reserved2[8];
        int32_t vtmRedirectError;
        int32_t vtduDnsCost;
        int32_t connectVtduTime;
        int32_t vtduCost;
        uint8_t reserved3[8];
        // -1 when no connection to the relay server was made.
        int32_t vtduResult;
        int32_t proxyDnsCost;
        int32_t connectProxyCost;
        int32_t proxyCost;
        uint8_t reserved4[8];
        // -1 when the proxy was not tried.
        int32_t proxyResult;
    };

    ClientApi();
    ~ClientApi();
    ClientApi(const ClientApi&) = delete;
    ClientApi& operator=(const ClientApi&) = delete;

    ClientApi& vtm_addr(const char* address, unsigned short port);
    ClientApi& dev_serial(const char* serial);
    ClientApi& channel(unsigned int number);
    ClientApi& channel(const char* text);
    ClientApi& client_type(unsigned int type);
    ClientApi& client_isp_type(unsigned int type);
    ClientApi& auth_type(unsigned int type);
    ClientApi& pds_str(const char* options);
    ClientApi& extension(const char* options);
    // With a count above 0 the proxy is tried first, and the relay server after it unless force_proxy().
    ClientApi& proxy_count(int count);
    ClientApi& force_proxy();
    ClientApi& enable_encrypt(const char* key, int keyLength, int keyVersion, int flags);
    ClientApi& stream_type(unsigned int type);
    ClientApi& playback_serial(const char* serial);
    ClientApi& duration(const char* begin, const char* end);
    ClientApi& download(const char* begin, const char* end);
    ClientApi& stream_tag(const char* tag);
    ClientApi& seekuuid(const char* id);
    void set_stream_callback(StreamCallback callback, void* user);
    void set_fetch_token_callback(FetchTokenCallback callback, void* user);

    // Each returns 0 or a QuentaError.
    int start();
    // Moves to the range last given to duration().
    int playback_seek();
    int playback_set_speed(int speed);
    int playback_pause();
    int playback_resume();

    void stop();

    // The outcome of the last start; it belongs to this object.
    StreamReport* get_report();

    static void config_log(int level, LogCallback sink);
    static void config_self_key(const char* publicKey, int publicLength, const char* privateKey,
                                int privateLength);
    static void config_vtdu_rsp_delay(int milliseconds);

private:
    struct Session;
    std::unique_ptr<Session> m_session;
};

static_assert(offsetof(ClientApi::StreamReport, vtduAddress) == 40 &&
              offsetof(ClientApi::StreamReport, vtmDnsCost) == 68 &&
              offsetof(ClientApi::StreamReport, vtmRedirectError) == 88 &&
              offsetof(ClientApi::StreamReport, vtduResult) == 112 &&
              offsetof(ClientApi::StreamReport, proxyResult) == 136);
