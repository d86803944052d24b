#include "stream/StreamStrategyMgr.h"

#include "core/Guarded.h"
#include "core/Log.h"
#include "stream/P2PStreamStrategy.h"
#include "stream/SpecifiedStreamStrategy.h"
#include "stream/SyncStreamStrategy.h"
#include "stream/TCPDirectStreamStrategy.h"
#include "stream/TCPSyncStreamStrategy.h"

namespace {
StreamMethod ForcedMethod(uint32_t streamType)
{
    switch (streamType)
    {
    case QV_ROUTE_DIRECT:
        return StreamMethod::Direct;
    case QV_ROUTE_P2P:
        return StreamMethod::P2P;
    case QV_ROUTE_RELAY_ONLY:
    case QV_ROUTE_RELAY:
        return StreamMethod::Relay;
    case QV_ROUTE_DEMO:
        return StreamMethod::Demo;
    case QV_ROUTE_PRE_CONNECTION:
        return StreamMethod::PreP2P;
    default:
        return StreamMethod::None;
    }
}

std::pair<StrategyId, std::unique_ptr<CStreamStrategy>> ChooseStrategy(const StrategyInput& input)
{
    const StreamMethod forced = ForcedMethod(input.streamType);
    LOG_INFO("eVersion = %d iStreamType = %d", static_cast<int>(forced), input.streamType);

    const bool live = input.playType == BusinessType::Preview;
    if (forced != StreamMethod::None)
        return {kStrategySpecified, std::make_unique<CSpecifiedStreamStrategy>(forced, input.playType)};
    if (input.direct)
        return {kStrategyDirect, std::make_unique<CTCPDirectStreamStrategy>(input.playType)};
    if (input.preConnection && (live || input.p2pPlayback))
        return {kStrategyPreConnection, std::make_unique<CP2PStreamStrategy>(input.playType)};
    if (live && input.directSwitch == SwitchType::Direct)
        return {kStrategyRelayThenDirect, std::make_unique<CTCPSyncStreamStrategy>(StreamMethod::Relay)};
    if (live && (input.p2pSwitch == SwitchType::PreConnection || input.p2pSwitch == SwitchType::OldP2P))
        return {kStrategyRelayThenP2P, std::make_unique<CTCPSyncStreamStrategy>(StreamMethod::None)};
    return {kStrategySync, std::make_unique<CSyncStreamStrategy>(input.playType)};
}
} // namespace

int CStreamStrategyMgr::CreateStrategy(const StrategyInput& input, int32_t& strategyId)
{
    DeleteStrategy();
    return Guarded([&] {
        std::tie(strategyId, m_pStrategy) = ChooseStrategy(input);
        LOG_INFO("eVersion = %d", static_cast<int>(GetStreamVersion()));
        return 0;
    });
}

void CStreamStrategyMgr::SetStatusCallBack(CStreamStrategy::StatusCallback callback)
{
    if (m_pStrategy)
        m_pStrategy->SetStatusCallBack(std::move(callback));
}

int CStreamStrategyMgr::PrepareGetStream(PreviewParamV17& task)
{
    return m_pStrategy ? m_pStrategy->PrepareGetStream(task) : -1;
}

int CStreamStrategyMgr::StartGetStream(PreviewParamV17& task, StreamDataCallback callback,
                                       StreamHeader& header, void* user)
{
    if (!m_pStrategy)
    {
        LOG_ERROR("m_pStrategy is NULL! or orm_pStreamTrans is NULL!");
        return -1;
    }
    return m_pStrategy->StartGetStream({m_streamTrans, task, callback, header, user});
}

StreamMethod CStreamStrategyMgr::GetStreamVersion() const
{
    return m_pStrategy ? m_pStrategy->GetStreamVersion() : StreamMethod::None;
}
