#pragma once

#include "core/TaskDo.h"
#include "params/DownloadTask.h"
#include "params/LocalRecordDevInfo.h"
#include "params/PreviewParamV17.h"
#include "params/UrlPlayTask.h"
#include "play/HostCallbacks.h"

#include <vantrel/vantrel.h>

#include <optional>
#include <string>

// A play session: runs every play of one session slot.
class CVantrel : public CTask_Do
{
public:
    explicit CVantrel(int playId);
    ~CVantrel() override;

    // Unless said otherwise an operation returns 0, or -1 with the reason in the last error. Arguments are
    // checked here, and a text that the host may omit may be null.

    // The session itself.
    int SetSessionId(const char* sessionId);
    CHostCallbacks& HostCallbacks() { return m_HostCallbacks; }

    // Starting and stopping. Either stop request stops a play of any road.
    int StartPlay_V17(void* window, const char* clientId, BusinessType businessType, const DevInfoV17& device,
                      const ServerInfoV17& server, const char* startTime, const char* stopTime,
                      uint32_t streamType);
    int StopPlay_V17();
    int StopPlay();
    int GetPlayOperationId(std::string& operationId) const;

    // The player and its picture.
    bool HasPlayerPort() const;
    int ResetPlayWnd(void* window);
    int SetDisplayRegion(unsigned region, const QV_Rect* rectangle, void* window, bool enable);
    int GetPictureSize(int* width, int* height);
    int GetPlayedTime();
    int GetOSDTime(int* time);
    int GetStreamInfo(unsigned* frameRate, unsigned* byteRate, uint64_t* totalBytes);
    int JPEGCapturePicture(const char* path);
    // The caller frees the picture with delete[].
    int JPEGCapturePictureEx(unsigned char** picture, int* size);

    // Sound.
    int OpenSound();
    int CloseSound();
    // Another session has taken the sound.
    void YieldSound();
    int SetVolume(uint16_t volume);
    uint16_t GetVolume();

    // Recording.
    int StartRecord(const char* path, unsigned packType);
    int SwitchFile(const char* path);
    int StopRecord();
    uint32_t GetRecFileSize() const;
    int GetSpecificTime(int* time, unsigned selector) const;

    // Playback control.
    int Pause();
    int Resume();
    int VantrelCtrl(int scale, const char* osdTime, unsigned mode);
    int GetScale() const;
    int Slow();
    int Frame();
    int Seek(const char* startTime, const char* stopTime);
    int ChangeRange(const char* startTime, const char* stopTime);
    int RefreshPlay();

    // Local files.
    int PlayFile(const char* path, unsigned startMs, void* window, const char* key);
    int SetDecPos(unsigned positionMs);

    // Cloud storage. The replay returns 1 when it is queued and 0 when its key is missing.
    int StartCloudReplay(void* window, const char* serverJson, const char* fileJson);
    int StartDownloadCloudFileEx(const CloudPlayParam& param, const char* beginTime, const char* endTime);
    int StopDownloadCloudFile();

    // Record search. A start returns the play id; the stop 1 when there is a search, else 0.
    int StartRecSearch(const char* url, const char* text);
    int StartRecSearch_V17(const char* clientId, unsigned searchType, const char* deviceJson,
                           const char* serverJson, const char* startTime, const char* stopTime);
    int StopRecSearch();

    // Record covers. A request returns the bytes written, the connect the link's handle.
    int GetlocalRecordCover(const LocalRecordDevInfo& request);
    int GetlocalRecordCoverEx(const LocalRecordDevInfo& request);
    int LocalRecordCoverConnect(const LocalRecordDevInfo& request);
    int LocalRecordCoverDisconnect();

    // The URL road of the older devices.
    int StartPlay(const char* url, const char* authentication, int linkMode, void* window,
                  const char* startTime, const char* stopTime, const char* serverInfo,
                  UrlStreamKind forcedKind);
    int ReStartPlay();

    // Moving a preview off the relay. The two questions may be asked under the session manager's lock.
    bool IsSameDevice(const std::string& serial, int channel, bool preConnected);
    bool IsVTDUTransmittingForSerial(const std::string& serial);
    void CreateSwitchTask(const std::string& serial, SwitchType type);

    // The P2P pre-connection.
    int StartPreConnection(const char* clientId, const DevInfoV17& device, const ServerInfoV17& server);
    int StopPreConnection();

    // Cache playback. There is no record for a kind that the manager does not know.
    int SetNextRecordInfo(const std::optional<RecordSource>& record, const std::string& channelKey,
                          const char* beginTime, const char* endTime);

private:
    void Task_Do(OperTask& task) override;

    const int m_iPlayID;
    CHostCallbacks m_HostCallbacks;
};
