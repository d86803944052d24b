#include "services/LocalConfig_V17.h"

#include "core/Crypto.h"
#include "core/Files.h"
#include "core/Log.h"
#include "units/GetHDSignUnitMgr.h"

#include <vantrel/vantrel.h>

namespace {
constexpr size_t kMaxSecretLength = QV_SECRET_SIZE - 1;
constexpr const char* kNoStoredKey = "当前设备存储密钥不存在，请重新获取";
constexpr const char* kUserDigestFailed = "用户名MD5加密出错";

std::string EncryptValue(const std::string& value, const std::string& user)
{
    std::string secret = AESEncrypt(value, user.substr(0, kMaxSecretLength));
    if (secret.empty())
        LOG_INFO("AESEncrypt 存储密钥保存加密失败");
    return secret;
}

std::string DecryptValue(const std::string& secret, const std::string& user)
{
    const std::string value = AESDecrypt(secret, user.substr(0, kMaxSecretLength));
    if (value.empty())
        LOG_INFO("AESDecrypt 存储密钥保存解密失败");
    return value.substr(0, std::min(value.find('\0'), kMaxSecretLength));
}

// The account is part of the key, so that two accounts keep separate records of one device.
std::string HashedRecordKey(const std::string& serial, const std::string& user)
{
    return Md5Text(serial + "_" + user);
}

std::string RecordKey(const KeyTables::Records& records, const std::string& serial, const std::string& user)
{
    return records.contains(serial) ? serial : HashedRecordKey(serial, user);
}

// Takes the record that an older file keeps under the plain serial out of the table.
std::optional<DevKeyRecord> TakeOlderRecord(KeyTables::Records& records, const std::string& serial)
{
    const auto record = records.find(serial);
    if (record == records.end() || record->second.SerialType != DevKeyRecord::kPlainSerial)
        return std::nullopt;
    return std::move(records.extract(record).mapped());
}

bool checkUsename(const DevKeyRecord& record, const std::string& user)
{
    const std::string name = Md5Text(user);
    if (!name.empty() && name == record.Name)
        return true;
    LOG_ERROR("%s", name.empty() ? kUserDigestFailed : "用户名有变化，解密将会失败");
    return false;
}

struct ProcessStore
{
    CLocalConfig_V17 store{GetSettings()};
};
} // namespace

CLocalConfig_V17& CLocalConfig_V17::GetInstance()
{
    return WPX_Immortal<ProcessStore>().store;
}

CLocalConfig_V17::CLocalConfig_V17(const Settings& settings)
    : m_strConfigPath(settings.userFolder + "\\localconfigV17.xml"),
      m_passwordMarker(settings.defaultPasswordMarker)
{
    LOG_INFO("V17 config file path:%s\n", m_strConfigPath.c_str());
}

// Without its library the signature is another one. So the real one is kept: a save after the library has
// finished must not leave a file that the next start cannot read.
std::string CLocalConfig_V17::FileKey()
{
    if (!m_machineSignature.empty())
        return m_machineSignature;
    std::string signature = GetHDSign().value_or("");
    if (CGetHDSignUnitMgr::GetInstance().IsLoaded())
        m_machineSignature = signature;
    return signature;
}

int CLocalConfig_V17::GetLocalConfig()
{
    WPX_Guard saveGuard(&m_saveLock);
    const std::string content = ReadFileToString(m_strConfigPath);
    const std::string decrypted = content.empty() ? "" : AESDecrypt(content, FileKey());
    LOG_INFO("LocalConfig path: %s", m_strConfigPath.c_str());

    // Older versions wrote plain XML.
    WPX_Guard guard(&m_tablesLock);
    return m_tables.MergeConfigXml(decrypted.empty() ? content : decrypted) ? 0 : -1;
}

int CLocalConfig_V17::SaveLocalConfig()
{
    if (!m_bSaveKey)
    {
        LOG_INFO("SaveKey Switch is close.");
        return 0;
    }

    WPX_Guard saveGuard(&m_saveLock);
    WPX_Guard guard(&m_tablesLock);
    if (m_tables.Empty())
    {
        LOG_INFO("没有存储密钥要保存");
        LOG_INFO("创建保存xml失败");
        return -1;
    }
    const std::string xml = m_tables.FormatConfigXml();
    guard.Release();

    const std::string key = FileKey();
    // Without its library the signature is the same on every machine, and the next start could not read a
    // file made with it: the secrets stay in memory, and the file as it was.
    if (m_machineSignature.empty())
    {
        LOG_ERROR("No machine signature, %s is not saved", m_strConfigPath.c_str());
        return -1;
    }
    const std::string content = AESEncrypt(xml, key);
    if (content.empty() || !ReplaceFileContent(m_strConfigPath, content, WPX_ATTR_OWNER_ONLY))
    {
        LOG_ERROR("Failed to save %s", m_strConfigPath.c_str());
        return -1;
    }
    return 0;
}

int CLocalConfig_V17::permanentKeyDispose(const std::string& serial, const std::string& keyMd5,
                                          std::string& key, const std::string& user)
{
    if (serial.empty())
        return kKeyRefused;
    if (user.empty())
    {
        LOG_ERROR("permanentKeyDispose 用户名不能为空");
        return kNoUserName;
    }
    if (key.empty())
        return GetKeyFromKeyMap(serial, keyMd5, key, user);

    const std::string digest = DoubleMd5Text(key);
    if (digest.empty())
    {
        LOG_ERROR("MD5加密失败");
        LOG_ERROR("permanentKeyDispose 获取存储密钥加密失败");
        return kKeyRefused;
    }
    if (digest != keyMd5)
    {
        LOG_ERROR("permanentKeyDispose 获取MD5存储密钥比较不相等，重新获取密钥");
        return kKeyRefused;
    }
    // The key is right, and so usable, even when it cannot be saved.
    SaveDevKey(serial, keyMd5, key, user);
    return 0;
}

int CLocalConfig_V17::SaveDevKey(const std::string& serial, const std::string& keyMd5, const std::string& key,
                                 const std::string& user)
{
    const DevKeyRecord record{EncryptValue(key, user), DevKeyRecord::kHashedSerial, Md5Text(user)};

    WPX_Guard guard(&m_tablesLock);
    const std::optional<DevKeyRecord> older = TakeOlderRecord(m_tables.m_mapDevKey, serial);
    const std::string recordKey = RecordKey(m_tables.m_mapDevKey, serial, user);
    auto& history = m_tables.m_mapDevKeyHistory[recordKey];
    // The account's earlier keys move along: its old recordings need them.
    if (older && older->Name == record.Name)
        history.merge(m_tables.m_mapDevKeyHistory[serial]);
    history[keyMd5] = record.Secret;
    m_tables.m_mapDevKey[recordKey] = record;
    guard.Release();

    return SaveLocalConfig();
}

int CLocalConfig_V17::GetKeyFromKeyMap(const std::string& serial, const std::string& keyMd5, std::string& key,
                                       const std::string& user)
{
    WPX_Guard guard(&m_tablesLock);
    const std::string recordKey = RecordKey(m_tables.m_mapDevKey, serial, user);
    const auto record = m_tables.m_mapDevKey.find(recordKey);
    if (record == m_tables.m_mapDevKey.end())
        LOG_ERROR("%s %s", kNoStoredKey, recordKey.c_str());
    if (record == m_tables.m_mapDevKey.end() || !checkUsename(record->second, user))
    {
        LOG_ERROR("permanentKeyDispose 找不到该用户下该设备的记录");
        return kNoRecord;
    }

    const auto opens = [&](const std::string& secret) {
        const std::string candidate = secret.empty() ? "" : DecryptValue(secret, user);
        if (!candidate.empty() && DoubleMd5Text(candidate) == keyMd5)
            key = candidate;
        return !key.empty();
    };
    auto& history = m_tables.m_mapDevKeyHistory[recordKey];
    if (const auto entry = history.find(keyMd5); entry != history.end() && opens(entry->second))
        return 0;
    if (!opens(record->second.Secret))
    {
        LOG_ERROR("%s", history.empty() ? kNoStoredKey : "当前保存的设备存储密钥中无匹配密钥，请重新获取");
        LOG_ERROR("permanentKeyDispose 本地找不到匹配的密钥.");
        return kKeyRefused;
    }

    // The one key of an older file's record; only the history is written, so it joins that.
    history[keyMd5] = record->second.Secret;
    guard.Release();
    SaveLocalConfig();
    return 0;
}

int CLocalConfig_V17::GetLocalPwd_V16(const std::string& serial, const std::string& user,
                                      std::string& password)
{
    if (!password.empty() && password != m_passwordMarker)
    {
        LOG_INFO("不是默认值，使用传入密码");
        return 0;
    }

    WPX_Guard guard(&m_tablesLock);
    const std::string recordKey = RecordKey(m_tables.m_mapDevPwdV16, serial, user);
    const auto record = m_tables.m_mapDevPwdV16.find(recordKey);
    if (record == m_tables.m_mapDevPwdV16.end())
    {
        LOG_ERROR("本地没有保存该设备 %s", recordKey.c_str());
        return -1;
    }
    if (!checkUsename(record->second, user))
        return -1;

    const std::string stored = DecryptValue(record->second.Secret, user);
    password = stored.empty() ? m_passwordMarker : stored;
    return stored.empty() ? -1 : 0;
}

int CLocalConfig_V17::SetLocalPwd_V16(const std::string& serial, const std::string& user,
                                      const std::string& password)
{
    const DevKeyRecord record{EncryptValue(password, user), DevKeyRecord::kHashedSerial, Md5Text(user)};
    {
        WPX_Guard guard(&m_tablesLock);
        TakeOlderRecord(m_tables.m_mapDevPwdV16, serial);
        m_tables.m_mapDevPwdV16[HashedRecordKey(serial, user)] = record;
    }
    return SaveLocalConfig();
}

int CLocalConfig_V17::HandleUserInfo(const std::string& user, bool isSave, bool set)
{
    const std::string name = Md5Text(user);
    if (name.empty())
    {
        LOG_ERROR("%s", kUserDigestFailed);
        return kAccountFailure;
    }

    WPX_Guard guard(&m_tablesLock);
    const auto choice = m_tables.m_mapUserInfo.find(name);
    const bool known = choice != m_tables.m_mapUserInfo.end();
    if (!set)
        return known ? choice->second : kUnknownAccount;

    if (known)
        LOG_INFO("user:%s, IsSave:%d", Masked(user).c_str(), isSave);
    m_tables.m_mapUserInfo[name] = isSave;
    if (!isSave)
    {
        const auto owned = [&](const auto& entry) { return entry.second.Name == name; };
        std::erase_if(m_tables.m_mapDevKey, owned);
        std::erase_if(m_tables.m_mapDevPwdV16, owned);
    }
    guard.Release();

    if (SaveLocalConfig() != 0)
    {
        LOG_ERROR("保存配置文件失败.");
        return kAccountFailure;
    }
    return isSave;
}
