#pragma once

#include <cstdint>
#include <map>
#include <string>

// The number by which a report, and the message that a play has started, name a route.
enum class ReportMethod : uint32_t
{
    None = 0,
    PsiaLanV16 = 1,
    PsiaUpnpV16 = 2,
    P2PV16 = 3,
    RelayV16 = 4,
    DirectLan = 5,
    DirectUpnp = 6,
    P2P = 7,
    Relay = 8,
    Cloud = 9,
    PreP2P = 10,
    ReverseDirect = 11,
    Unknown = 12,
};

enum class ReportResult : uint32_t
{
    None = 0,
    Success = 1,
    Failure = 2,
};

// The report of one attempt to fetch a stream. Like every report, it is used by one thread at a time.
class CStatisticsBase
{
public:
    virtual ~CStatisticsBase() = default;

    void SetType(ReportMethod type) { m_type = type; }
    void SetRet(ReportResult result) { m_ret = result; }
    void SetErr(int error) { m_err = error; }
    void SetComment(std::string comment) { m_comment = std::move(comment); }
    virtual void SetDevNatType(uint32_t natType) { m_devNatType = natType; }

    // Each takes a JSON text. These two report any other text as a string.
    void SetTimeDetail(std::string json) { m_timeDetail = std::move(json); }
    void SetStreamDetail(std::string json) { m_streamDetail = std::move(json); }

    // The first text given for a key stays. One that is not JSON is left out of the report.
    void AddDetail(const std::string& key, const std::string& json) { m_details.emplace(key, json); }

    // One line, ending with a line feed.
    virtual std::string GetStatJson() const;

    std::string drtid;
    std::string OpId;
    int32_t seq = 0;
    int32_t Strategy = 0;

protected:
    int GetErr() const { return m_err; }

private:
    ReportMethod m_type = ReportMethod::None;
    ReportResult m_ret = ReportResult::None;
    int m_err = 0;
    uint32_t m_devNatType = 0;
    std::string m_comment;
    std::string m_streamDetail;
    std::string m_timeDetail;
    std::map<std::string, std::string> m_details;
};
