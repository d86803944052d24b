// The cache sessions, which write streams into the cache's files and keep their records up to date.
#include "record/CacheIndexMgr.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeText.h"

#include <cstring>

namespace {
// A gap in the frame numbers is a new piece of video only when this much time has gone by as well.
constexpr uint32_t kLeapSeconds = 2;
constexpr size_t kHeaderFormatsOffset = 8;

void LogFormats(const uint8_t* header)
{
    uint16_t formats[3];
    memcpy(formats, header + kHeaderFormatsOffset, sizeof(formats));
    LOG_INFO("system_format:%x, video_format:%x, audio_format:%x", formats[0], formats[1], formats[2]);
}

// A frame that the converter refuses (a damaged one, say) costs the file only the pictures up to the next key
// frame, so the session goes on without it; one that cannot be written leaves the file unsound.
CacheIndexMgr::InputResult Converted(int result)
{
    const bool broken = result == MUXORA_ERROR_WRITE || result == CStreamConvert::kNoConversion;
    return broken ? CacheIndexMgr::InputResult::Broken : CacheIndexMgr::InputResult::Taken;
}

bool IsPicture(const QORANA_PacketInfo& packet)
{
    return packet.dwPacketType != QORANA_PACKET_HEADER && packet.dwPacketType < QORANA_PACKET_AUDIO;
}

// The difference is unsigned, so that a step back in time counts as a leap.
bool BeginsNewPiece(const FileIdxRecord& record, const QORANA_PacketInfo& packet, uint32_t time)
{
    const bool follows = packet.dwFrameNum == record.endFrameNo || packet.dwFrameNum == record.endFrameNo + 1;
    return packet.dwPacketType == QORANA_PACKET_KEY_FRAME && record.endFrameNo != 0 && !follows &&
           time - record.endTime >= kLeapSeconds;
}
} // namespace

uint32_t CacheIndexMgr::ConvertTime(const QORANA_PacketInfo& packet)
{
    const int64_t seconds = MakeTime(packet.dwYear, packet.dwMonth, packet.dwDay, packet.dwHour,
                                     packet.dwMinute, packet.dwSecond);
    if (seconds == 0)
        LOG_ERROR("time param error!");
    return static_cast<uint32_t>(seconds);
}

int CacheIndexMgr::StartInputCache(const std::string& channelKey, bool encrypted, const std::string& key,
                                   const uint8_t* header)
{
    const auto session = std::make_shared<CacheSession>();
    const std::optional<uint32_t> fileNo = FindNextFileNo();
    if (!fileNo)
        return Fail(QV_ERROR_CACHE_FULL);
    session->fileNos = {*fileNo};
    if (OpenSession(*session, encrypted, key, header) != 0)
    {
        ReleaseFileNo(*fileNo);
        return -1;
    }
    EnterRecord(*fileNo, channelKey);

    WPX_Guard guard(&m_sessionLock);
    m_sessions[m_nextSessionId] = session;
    LOG_INFO("Cache session %d writes file %u of %s", m_nextSessionId, *fileNo, channelKey.c_str());
    return m_nextSessionId++;
}

// The file is opened last, since that empties one which is used again.
int CacheIndexMgr::OpenSession(CacheSession& session, bool encrypted, const std::string& key,
                               const uint8_t* header) const
{
    LogFormats(header);
    if (session.converter.CreateHead(header, MUXORA_TARGET_PS) != 0)
        return Fail(QV_ERROR_CONVERTER_START);
    if (encrypted)
        session.converter.SetSecretKey(key.c_str());
    session.analyzer = ParsivoUnit::GetInstance().CreateStream(header);
    if (!session.analyzer)
        return Fail(QV_ERROR_ANALYZER_CREATE);
    const std::string path = MakeCacheFilePath(session.fileNos.back());
    if (session.converter.StartConvert(path.c_str(), /*writeFile=*/true) != 0)
        return Fail(QV_ERROR_CONVERTER_START);
    return 0;
}

CacheIndexMgr::InputResult CacheIndexMgr::InputStreamData(int sessionId, std::span<const uint8_t> data)
{
    const std::shared_ptr<CacheSession> session = FindSession(sessionId);
    if (!session || session->broken)
        return InputResult::Broken;
    ParsivoUnit& analyzer = ParsivoUnit::GetInstance();
    if (!analyzer.InputData(session->analyzer.get(), data.data(), data.size()))
        return InputResult::Dropped;

    InputResult result = InputResult::Taken;
    uint32_t uncountedBytes = 0;
    bool changed = false;
    QORANA_PacketInfo packet{};
    while (result == InputResult::Taken && analyzer.GetOnePacket(session->analyzer.get(), packet))
    {
        result = TakePacket(*session, packet, uncountedBytes);
        changed = changed || IsPicture(packet);
    }
    session->broken = result == InputResult::Broken;
    if (changed)
        WriteIndexFile();
    return result;
}

CacheIndexMgr::InputResult CacheIndexMgr::TakePacket(CacheSession& session, const QORANA_PacketInfo& packet,
                                                     uint32_t& uncountedBytes)
{
    uncountedBytes += packet.dwPacketSize;
    if (IsPicture(packet))
    {
        const uint32_t time = ConvertTime(packet);
        if (const FileIdxRecord record = GetRecord(session.fileNos.back());
            BeginsNewPiece(record, packet, time))
        {
            if (const InputResult result = SwitchFile(session, FieldText(record.chan));
                result != InputResult::Taken)
                return result;
        }
        NoteFrame(session.fileNos.back(), packet, time, std::exchange(uncountedBytes, 0));
    }
    return Converted(session.converter.InputData(packet.pPacketBuffer, packet.dwPacketSize));
}

CacheIndexMgr::InputResult CacheIndexMgr::SwitchFile(CacheSession& session, std::string_view channelKey)
{
    const std::optional<uint32_t> fileNo = FindNextFileNo();
    if (!fileNo)
        return InputResult::Dropped;
    LOG_INFO("The stream leaps: file %u follows file %u", *fileNo, session.fileNos.back());
    // The old file then goes on, and what it holds is still sound.
    if (session.converter.ManualSwitch(MakeCacheFilePath(*fileNo).c_str()) != 0)
    {
        LOG_ERROR("File %u cannot be made: file %u goes on past the leap", *fileNo, session.fileNos.back());
        ReleaseFileNo(*fileNo);
        return InputResult::Taken;
    }
    EnterRecord(*fileNo, channelKey);
    session.fileNos.push_back(*fileNo);
    return InputResult::Taken;
}

void CacheIndexMgr::NoteFrame(uint32_t fileNo, const QORANA_PacketInfo& packet, uint32_t time, uint32_t bytes)
{
    WPX_Guard guard(&m_indexLock);
    FileIdxRecord& record = m_index.at(fileNo);
    if (record.startFrameNo == 0)
    {
        record.startFrameNo = packet.dwFrameNum;
        LOG_INFO("fileNo:%u fileName:%s dwFrameNum:%u dwPacketType:%u dwEncrypted:%u", fileNo,
                 record.fileName, packet.dwFrameNum, packet.dwPacketType, packet.dwEncrypted);
    }
    if (record.startTime == 0)
        record.startTime = time;
    record.endFrameNo = packet.dwFrameNum;
    record.endTime = time;
    record.fileSize += bytes;
}

int CacheIndexMgr::StopInputCache(int sessionId)
{
    const std::shared_ptr<CacheSession> session = FindSession(sessionId);
    if (!session)
        return 0;
    {
        WPX_Guard guard(&m_sessionLock);
        m_sessions.erase(sessionId);
    }
    const bool sound = session->converter.Stop() == 0 && !session->broken;

    WPX_Guard guard(&m_indexLock);
    if (!sound)
    {
        // The converter does not say which of them it could not write.
        for (const uint32_t fileNo : session->fileNos)
            m_index.at(fileNo).startTime = m_index.at(fileNo).endTime = 0;
    }
    FileIdxRecord& record = m_index.at(session->fileNos.back());
    record.state = CacheFileState::Closed;
    LOG_INFO("Closed %s of %s, %u-%u, frames %u-%u, %u bytes", record.fileName, record.chan, record.startTime,
             record.endTime, record.startFrameNo, record.endFrameNo, record.fileSize);
    WriteIndexFile();
    return sound ? 0 : -1;
}

std::shared_ptr<CacheIndexMgr::CacheSession> CacheIndexMgr::FindSession(int sessionId) const
{
    WPX_Guard guard(&m_sessionLock);
    const auto found = m_sessions.find(sessionId);
    return found == m_sessions.end() ? nullptr : found->second;
}

FileIdxRecord CacheIndexMgr::CurrentRecord(int sessionId) const
{
    const auto session = FindSession(sessionId);
    return session ? GetRecord(session->fileNos.back()) : FileIdxRecord{};
}

TimeRange CacheIndexMgr::GetCacheTimeRange(int sessionId) const
{
    const FileIdxRecord record = CurrentRecord(sessionId);
    return {record.startTime, record.endTime};
}

uint32_t CacheIndexMgr::GetCacheDataSize(int sessionId) const
{
    return CurrentRecord(sessionId).fileSize;
}

bool CacheIndexMgr::IsCacheFileSwitched(int sessionId) const
{
    const auto session = FindSession(sessionId);
    return session && session->fileNos.size() > 1;
}

void CacheIndexMgr::SetSessionStartTime(int sessionId, int64_t seconds)
{
    if (const auto session = FindSession(sessionId))
        session->requestStart = seconds;
}

int64_t CacheIndexMgr::GetSessionStartTime(int sessionId) const
{
    const auto session = FindSession(sessionId);
    return session ? session->requestStart : 0;
}
