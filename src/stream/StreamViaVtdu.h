#pragma once

#include "stream/StreamBase.h"
#include "units/TransUnitMgr.h"

// Fetches a stream through the relay server (VTDU), or through the proxy in front of it.
class CStreamViaVtdu : public CStreamBase
{
public:
    CStreamViaVtdu();
    ~CStreamViaVtdu() override;

    int CreateSession(TransMsgCallback onMessage, TransDataCallback onData, void* user) override;
    int DestroySession(int session) override;
    int GetStream(int session, StreamRequest& request, bool retry) override;
    int Stop(int session) override;

    // The relay is never asked to pause.
    int Pause(int) override { return 0; }
    int Resume(int) override { return 0; }
    int Seek(int session, const char* begin, const char* end, const char* seekId) override;
    int SetScale(int session, int speed, const char* osdTime, int mode) override;

    // The first reads the client's report; the other two go by what it has read last.
    std::string GetStatisticInfo() override;
    bool IsViaProxy() const override;
    bool ShouldProxySwitch() const override;
    void SetProxyError(int error);

    void InitRetryCount() override { m_retryCount = kInitialRetryCount; }
    void SetRetryCount(uint32_t count) override { m_retryCount = count; }
    uint32_t GetRetryCount() const override { return m_retryCount; }
    bool IsRetryableError() const override;
    bool DidTokenExpire(int error) const override;

    // Each starts the stream again at another address: the backup, or that entry of the request's list.
    int ReGetStreamOfVTmExpire(int session, StreamRequest& request) override;
    int switchVTMaddress(int session, StreamRequest& request, size_t index) override;

private:
    // A handle is the client's session id plus this, so that it never equals one of the cloud access client.
    static constexpr int kHandleBase = CTransUnitMgr::kSessionIdLimit;
    static constexpr int kInitialRetryCount = 2;

    // What the client's token callback needs.
    struct TokenSource
    {
        std::string deviceToken; // used as it is, when the device's description has one
        std::string tokenUrl;
        std::string clientSession;
        TkTokenInfo tkInfo;
    };

    struct Report
    {
        SwitchCause switchType = SwitchCause::None;
        RouteStatus routes;
        VtmAddr vtm;
        VtmAddr vtdu;
        VtmAddr proxy;
        std::string maskedStreamKey = "***";
        int redirectError = 0;
        int finalError = 0;

        int vtmDnsCost = 0;
        int connectVtmTime = 0;
        int vtmRedirectCost = 0;
        int vtduDnsCost = 0;
        int connectVtduTime = 0;
        int vtduCost = 0;
        int proxyDnsCost = 0;
        int connectProxyCost = 0;
        int proxyCost = 0;

        int useProxy = 0;  // what the device allows
        int needProxy = 0; // what this start asked for
        int proxyResult = 0;
        bool proxyOnly = false;
        bool triedProxy = false;
        bool usedRelayServer = false;
    };

    static CTransUnitMgr& Client() { return CTransUnitMgr::GetInstance(); }

    // StreamViaVtdu.cpp
    static void PopRecvData(const char* data, unsigned long long length, unsigned int dataType, void* user);
    static bool FetchTokenCallback(char* buffer, int size, void* user);
    static void StreamClnLog(const char* text);
    void OnPacket(unsigned int dataType, std::span<const uint8_t> data);
    void InteralDataCallBack(int32_t dataType, std::span<const uint8_t> data);
    bool FetchToken(std::span<char> buffer);
    int RetryAt(int session, StreamRequest& request, const VtmAddr& address);
    bool IsValid(int session) const;

    // StreamViaVtduStart.cpp
    int Start(int session, StreamRequest& request) override;
    int FillLiveStart(const StreamOpenParam& param, RelayStartParam& start);
    int FillPlaybackStart(const StreamOpenParam& param, RelayStartParam& start);
    int FillOptions(const StreamOpenParam& param, int needProxy, const std::string& extension,
                    const std::string& proxyOptions, RelayStartParam& start);

    // StreamViaVtduReport.cpp
    void InitStatistic(StreamRequest& request) override;
    void ReadClientReport(const ClientApi::StreamReport* source) REQUIRES(m_lock);

    std::string m_hdSign GUARDED_BY(m_lock);
    TokenSource m_tokenSource GUARDED_BY(m_lock);
    Report m_report GUARDED_BY(m_lock);
};
