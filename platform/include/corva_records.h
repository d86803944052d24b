// The records of the cloud access client. Texts end with a NUL inside their field, and whatever a caller
// does not fill is zero. Time texts have the form 20240105T100000Z, in local time.
#pragma once

#include <cstddef>
#include <cstdint>

struct ServerAddr
{
    char ip[64];
    uint16_t port;
};
static_assert(sizeof(ServerAddr) == 66);

struct OperationCodeInfo
{
    char serial[128];
    char operationCode[64];
    char key[72];
};
static_assert(sizeof(OperationCodeInfo) == 264 && offsetof(OperationCodeInfo, key) == 192);

struct CorvaKeyPair
{
    const char* publicKey;
    int32_t publicLength;
    const char* privateKey;
    int32_t privateLength;
};

// ---- Live view and device playback

struct CorvaTimeRange
{
    char startTime[64];
    char stopTime[64];
};
static_assert(sizeof(CorvaTimeRange) == 128);

// What a request through the cloud access service proves itself with.
struct CorvaAccess
{
    char casIp[64];
    int32_t casPort;
    char stunIp[64];
    int32_t stunPort;
    char operationCode[64];
    char permanentKeyMd5[64];
    char operationKey[64];
    int32_t hasOperationCode;
};
static_assert(sizeof(CorvaAccess) == 332);

struct DevConnInfo
{
    const char* clientId;
    uint32_t clientIdLength;
    char serial[128];
    char deviceIp[64];
    uint32_t cmdPort;
    uint32_t streamPort;
    uint32_t channel;
    uint32_t streamType;
    char operationCode[64];
    char permanentKeyMd5[64];
    char operationKey[64];
    uint32_t hasOperationCode;
    char casIp[64];
    uint32_t casPort;
    char stunIp[64];
    uint32_t stunPort;
    uint8_t reserved1[65];
    uint8_t playbackEndFlag;
    uint8_t reserved2[702];
    char superSerial[128];
    uint8_t supportEcdh;
    uint8_t reserved3[15];
};
static_assert(sizeof(DevConnInfo) == 1464 && offsetof(DevConnInfo, operationCode) == 220 &&
              offsetof(DevConnInfo, casIp) == 416 && offsetof(DevConnInfo, playbackEndFlag) == 617 &&
              offsetof(DevConnInfo, superSerial) == 1320 && offsetof(DevConnInfo, supportEcdh) == 1448);

// ---- P2P

struct P2PV3KeyConfig
{
    uint8_t data[64];
    uint8_t saltIndex;
    uint8_t version;
};
static_assert(sizeof(P2PV3KeyConfig) == 66);

// What version 3 of the P2P protocol has in place of an operation code.
struct CorvaP2PV3Access
{
    char serverGroup[256];
    uint16_t keyVersion;
    uint8_t linkKey[32];
};
static_assert(sizeof(CorvaP2PV3Access) == 290);

struct CorvaPreConnParam
{
    char serial[128];
    int32_t channel;
    int32_t streamType;
    int32_t supportNat34;
    int32_t multiChannel;
    int32_t preConnectionFlag;
    int32_t enabled;
    int32_t p2pVersion;
    const char* clientId;
    uint32_t clientIdLength;
    CorvaAccess access;
    uint8_t reserved1[8];
    char userId[64];
    CorvaP2PV3Access v3;
    uint8_t reserved2[70];
};
static_assert(sizeof(CorvaPreConnParam) == 936 && offsetof(CorvaPreConnParam, clientId) == 160 &&
              offsetof(CorvaPreConnParam, access) == 172 && offsetof(CorvaPreConnParam, userId) == 512 &&
              offsetof(CorvaPreConnParam, v3) == 576);

enum CorvaP2PPlayType : int32_t
{
    CORVA_P2P_LIVE = 1,
    CORVA_P2P_PLAYBACK = 2,
    CORVA_P2P_DOWNLOAD = 4
};

struct CorvaP2PPlayParam
{
    char serial[128];
    int32_t channel;
    int32_t streamType;
    uint8_t reserved1[552];
    const char* clientId;
    uint32_t clientIdLength;
    CorvaAccess access;
    uint8_t reserved2[8];
    int32_t playType;
    char channelSerial[128];
    char superSerial[128];
    const CorvaTimeRange* ranges;
    int32_t rangeCount;
    uint8_t reserved3[140];
    int32_t supportEcdh;
    uint8_t reserved4[76];
    CorvaP2PV3Access v3;
    uint8_t reserved5[70];
};
static_assert(sizeof(CorvaP2PPlayParam) == 1896 && offsetof(CorvaP2PPlayParam, clientId) == 688 &&
              offsetof(CorvaP2PPlayParam, access) == 700 && offsetof(CorvaP2PPlayParam, playType) == 1040 &&
              offsetof(CorvaP2PPlayParam, ranges) == 1304 &&
              offsetof(CorvaP2PPlayParam, supportEcdh) == 1456 && offsetof(CorvaP2PPlayParam, v3) == 1536);

// The command of a CorvaP2PControl or a CorvaCloudControl; the latter knows the last two only.
enum CorvaControlCommand : int32_t
{
    CORVA_CONTROL_PAUSE = 1,
    CORVA_CONTROL_RESUME = 2,
    CORVA_CONTROL_SPEED = 3,
    CORVA_CONTROL_SEEK = 4
};

struct CorvaP2PControl
{
    int32_t command;
    int32_t speed;
    uint8_t reserved1[64];
    const CorvaTimeRange* ranges;
    int32_t rangeCount;
    char seekId[8];
    uint8_t reserved2[60];
};
static_assert(sizeof(CorvaP2PControl) == 152 && offsetof(CorvaP2PControl, ranges) == 72 &&
              offsetof(CorvaP2PControl, seekId) == 84);

// One stage of a link's set-up, as CORVA_MSG_STAGE reports it. The error is the client's own number.
struct CorvaStageInfo
{
    uint32_t step;
    uint32_t result;
    uint32_t milliseconds;
    uint32_t error;
    uint32_t preConnection;
};
static_assert(sizeof(CorvaStageInfo) == 20);

struct CorvaPreConnStatistic
{
    char tid[128];
    char casIp[64];
    uint32_t casPort;
    char stunIp[64];
    uint32_t stunPort;
    char deviceIp[64];
    uint32_t devicePort;
    char innerIp[64];
    uint32_t innerPort;
    char upnpIp[64];
    uint32_t upnpPort;
    uint32_t punchType;
    char description[512];
    uint32_t deviceNatType;
    uint32_t version;
};
static_assert(sizeof(CorvaPreConnStatistic) == 992 && offsetof(CorvaPreConnStatistic, deviceIp) == 264 &&
              offsetof(CorvaPreConnStatistic, description) == 472 &&
              offsetof(CorvaPreConnStatistic, deviceNatType) == 984);

struct CorvaPreviewStatistic
{
    char tid[260];
    char casIp[64];
    int32_t casPort;
    char description[516];
    int32_t t1;
    int32_t r1;
};
static_assert(sizeof(CorvaPreviewStatistic) == 852 && offsetof(CorvaPreviewStatistic, description) == 328 &&
              offsetof(CorvaPreviewStatistic, t1) == 844);

// ---- Cloud storage

struct CorvaCloudFile
{
    uint8_t reserved[64];
    char startTime[64];
    char stopTime[64];
};
static_assert(sizeof(CorvaCloudFile) == 192);

// The cloud video description of a play.
struct ST_CLOUDVIDEO_INFO
{
    char ticket[512];
    int32_t businessType;
    int32_t playType;
    int32_t storageVersion;
    char serial[128];
    int32_t channel;
    const CorvaCloudFile* files;
    int32_t fileCount;
    uint8_t reserved[20];
};
static_assert(sizeof(ST_CLOUDVIDEO_INFO) == 688 && offsetof(ST_CLOUDVIDEO_INFO, serial) == 524 &&
              offsetof(ST_CLOUDVIDEO_INFO, files) == 656);

enum CorvaFileType : int32_t
{
    CORVA_FILE_BY_TIME = 1,
    CORVA_FILE_PICTURE = 2,
    CORVA_FILE_BY_ID = 4
};

constexpr int32_t CORVA_CLOUD_DOWNLOAD = 2;

// The cloud video description of a replay or a file download.
struct CloudDownloadInfo
{
    const char* session;
    uint32_t sessionLength;
    char ticket[512];
    int32_t frontType;
    char fileId[64];
    int32_t storageVersion;
    char cameraId[128];
    char beginTime[64];
    char endTime[64];
    int32_t videoType;
    int32_t fileType;
    int32_t playType;
    int32_t channel;
    int32_t reserved1;
    int32_t businessType;
    int32_t reserved2;
};
static_assert(sizeof(CloudDownloadInfo) == 880 && offsetof(CloudDownloadInfo, fileId) == 528 &&
              offsetof(CloudDownloadInfo, cameraId) == 596 && offsetof(CloudDownloadInfo, fileType) == 856 &&
              offsetof(CloudDownloadInfo, businessType) == 872);

// The cloud video description of an upload.
struct CloudUploadInfo
{
    const char* session;
    uint32_t sessionLength;
    int32_t frontType;
    char fileId[64];
    char fileName[64];
    int32_t fileType;
    uint8_t reserved[580];
};
static_assert(sizeof(CloudUploadInfo) == 728 && offsetof(CloudUploadInfo, fileType) == 144);

struct CorvaCloudControl
{
    int32_t command;
    int32_t reserved1;
    char osdTime[64];
    const CorvaCloudFile* files;
    int32_t fileCount;
    int32_t mode;
    int32_t speed;
    int32_t reserved2;
};
static_assert(sizeof(CorvaCloudControl) == 96 && offsetof(CorvaCloudControl, files) == 72 &&
              offsetof(CorvaCloudControl, speed) == 88);

// ---- Raw data links

struct CorvaDataLinkParam
{
    char serial[128];
    char ticket[512];
    char relayIp[64];
    int32_t relayPort;
    int32_t channel;
    uint8_t viaRelay;
    uint8_t encrypt;
    uint32_t publicKeyLength;
    const char* publicKey;
    int32_t timeoutMs;
    int32_t reserved;
};
static_assert(sizeof(CorvaDataLinkParam) == 736 && offsetof(CorvaDataLinkParam, publicKeyLength) == 716 &&
              offsetof(CorvaDataLinkParam, timeoutMs) == 728);

// ---- Device commands and queries

struct RecordSearchCondition
{
    int32_t searchType;
    int32_t channel;
    int32_t channelType;
    char channelSerial[128];
    int32_t recordType;
    char startTime[64];
    char stopTime[64];
    int32_t year;
    int32_t month;
    uint8_t reserved[32];
};
static_assert(sizeof(RecordSearchCondition) == 312 && offsetof(RecordSearchCondition, startTime) == 144 &&
              offsetof(RecordSearchCondition, year) == 272);

struct RecordFileEntry
{
    uint8_t reserved1[136];
    char fileName[128];
    char startTime[64];
    char stopTime[64];
    int32_t fileSize;
    int32_t fileType;
    uint8_t reserved2[68];
};
static_assert(sizeof(RecordFileEntry) == 468 && offsetof(RecordFileEntry, fileSize) == 392);

// The days of a month that hold recordings, as "5,6,17".
struct RecordDayList
{
    char days[128];
};

struct DevBasicInfo
{
    char name[128];
    char serial[128];
    uint8_t reserved[176];
};
static_assert(sizeof(DevBasicInfo) == 432 && offsetof(DevBasicInfo, serial) == 128);

struct V17DefenceParam
{
    char type[16];
    uint32_t status;
    char actor[4];
    int32_t channel;
};
static_assert(sizeof(V17DefenceParam) == 28);

struct V17PtzParam
{
    char command[16];
    int32_t channel;
    char action[16];
    int32_t speed;
    int32_t presetIndex;
};
static_assert(sizeof(V17PtzParam) == 44);

struct V17DisplayParam
{
    char command[16];
    int32_t channel;
    uint8_t reserved[100];
};
static_assert(sizeof(V17DisplayParam) == 120);

struct V17AlarmSoundParam
{
    int32_t enable;
    int32_t soundType;
    uint8_t reserved[32];
};
static_assert(sizeof(V17AlarmSoundParam) == 40);

// A light query is given room for this many items. The count that it reports may be higher.
constexpr int CORVA_MAX_LIGHT_ITEMS = 20;

struct V17LightItem
{
    uint32_t index;
    uint32_t light;
    uint8_t reserved[32];
};
static_assert(sizeof(V17LightItem) == 40);

// A storage query is given room for this many disks.
constexpr int CORVA_MAX_DISKS = 100;

enum CorvaDiskState : int32_t
{
    CORVA_DISK_NORMAL = 0,
    CORVA_DISK_MEDIUM_ERROR = 1,
    CORVA_DISK_UNFORMATTED = 2,
    CORVA_DISK_FORMATTING = 3
};

// Both members are decimal texts; the status is a CorvaDiskState.
struct V17DiskStatus
{
    char number[68];
    char status[32];
};
static_assert(sizeof(V17DiskStatus) == 100);
