#pragma once

#include "stream/StreamStrategy.h"

#include <memory>

// What the session knows about a play before it is opened.
struct StrategyInput
{
    BusinessType playType = BusinessType::Preview;
    uint32_t streamType = QV_ROUTE_AUTO;
    bool direct = false;        // the device network cache knows a direct route
    bool preConnection = false; // a pre-connection stands and may be used
    bool p2pPlayback = false;   // it may also serve a recorded stream
    SwitchType directSwitch = SwitchType::None;
    SwitchType p2pSwitch = SwitchType::None;
};

// Chooses and holds the strategy of one open. The opening thread calls CreateStrategy, SetStatusCallBack,
// PrepareGetStream and StartGetStream, in this order.
class CStreamStrategyMgr
{
public:
    explicit CStreamStrategyMgr(CStreamTrans& front) : m_streamTrans(front) {}

    // 0, or -1 when there is no memory for it.
    int CreateStrategy(const StrategyInput& input, int32_t& strategyId);
    void DeleteStrategy() { m_pStrategy.reset(); }

    void SetStatusCallBack(CStreamStrategy::StatusCallback callback);

    // StartGetStream follows whatever the first returns. It gives 0 once the stream runs; otherwise the
    // thread's last error is that of the last attempt.
    int PrepareGetStream(PreviewParamV17& task);
    int StartGetStream(PreviewParamV17& task, StreamDataCallback callback, StreamHeader& header, void* user);

    // The method that was tried last.
    StreamMethod GetStreamVersion() const;

    // Whether an attempt had its operation code refused, even if a later one succeeded.
    bool IsCodeError() const { return m_pStrategy && m_pStrategy->IsCodeError(); }

private:
    CStreamTrans& m_streamTrans;
    std::unique_ptr<CStreamStrategy> m_pStrategy;
};
