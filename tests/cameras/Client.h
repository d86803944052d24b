// Reaches the cameras as the library does: through its adapters.
#pragma once

#include "cameras/Control.h"
#include "core/LastError.h"
#include "services/OperationCodeMgr.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"
#include "units/LibPaths.h"
#include "units/TransUnitMgr.h"

#include <gmock/gmock.h>

#include <mutex>

using cameras::Call;
using cameras::Route;
using cameras::TestCamera;

constexpr char kClientId[] = "client-0001";
inline const ServerAddr kServer = MakeServerAddr("192.0.2.1", 6500);

// Loaded on first use, and left so.
CCorvaUnitMgr& Corva();

OperationCodeInfo CodeOf(const TestCamera& camera);

// One session of either stream client, and everything that it has been told.
class Client
{
public:
    struct Range
    {
        std::string begin;
        std::string end;
    };

    Client();
    ~Client();

    // Live without a range. 0, or the client's error without its base.
    int Open(const TestCamera& camera, Route route, const Range& range = {});
    int PreConnect(const TestCamera& camera);
    void Stop();
    int Seek(const Range& range, const std::string& id);
    int SetSpeed(int code);

    int Session() const { return m_session; }
    int RelayId() const { return m_relayId; }

    // The relay's data types are given in the numbers of the cloud access client.
    std::vector<uint32_t> Types() const;
    bool Got(uint32_t type) const;
    // The stream data since the last seek that was answered.
    std::string Data() const;
    std::vector<streamformat::Frame> Pictures() const;
    [[nodiscard]] bool AwaitPictures(size_t count) const;
    // Those of the relay by their codes, and the statuses of a pre-connection too.
    std::vector<uint32_t> Messages() const;

    static int OnData(int session, void* user, uint32_t type, const uint8_t* data, uint32_t length);

    // Both are set before the open.
    std::function<void()> onPacket;
    std::string token = "token-0001";
    RelayStartParam relay{};

private:
    int OpenRelay(const TestCamera& camera, const Range& range);
    int OpenCorva(const TestCamera& camera, const Range& range);
    void AddMessage(uint32_t message);
    bool IsRelay() const { return m_route == Route::Relay || m_route == Route::Proxy; }

    const int m_session;
    const int m_relayId = CTransUnitMgr::GetInstance().CreateRelayClient();
    Route m_route = Route::Direct;

    mutable std::mutex m_lock;
    std::vector<uint32_t> m_types;
    std::vector<uint32_t> m_messages;
    std::string m_data;
};
