#pragma once

#include "services/KeyTables.h"
#include "services/Settings.h"

#include <wpx.h>

#include <atomic>
#include <string>

// The local store of device keys, older devices' passwords, and each account's choice whether to keep
// them. Every value is encrypted with its account's user name, and the whole file with the machine
// signature. Each change is saved at once. Any thread may use it. It sets no last error.
class CLocalConfig_V17
{
public:
    // Results of permanentKeyDispose.
    static constexpr int kKeyRefused = -1;
    static constexpr int kNoUserName = -2;
    static constexpr int kNoRecord = -3;

    // Results of HandleUserInfo beside 0 and 1.
    static constexpr int kUnknownAccount = -1;
    static constexpr int kAccountFailure = -2;

    static CLocalConfig_V17& GetInstance();

    explicit CLocalConfig_V17(const Settings& settings);

    // Merges the file into the tables. 0, or -1 when it is missing or unreadable.
    int GetLocalConfig();

    // Replaces the file. 0 (also while saving is switched off), or -1: also while the machine-signature
    // library has given no signature to make the file's key with.
    int SaveLocalConfig();

    void SetSaveSwitch(bool save) { m_bSaveKey = save; }

    // `keyMd5` is the MD5 text of the key's MD5 text. A given key is checked against it and stored; an
    // empty one is filled from the store. 0 when `key` is usable afterwards.
    int permanentKeyDispose(const std::string& serial, const std::string& keyMd5, std::string& key,
                            const std::string& user);

    // Replaces a password that is empty or the default-password marker with the stored one. 0, or -1.
    int GetLocalPwd_V16(const std::string& serial, const std::string& user, std::string& password);
    int SetLocalPwd_V16(const std::string& serial, const std::string& user, const std::string& password);

    // Sets (`set`) or asks whether the account's secrets are saved, and returns the choice as 0 or 1.
    // Choosing not to save forgets them.
    int HandleUserInfo(const std::string& user, bool isSave, bool set);

private:
    std::string FileKey() REQUIRES(m_saveLock);
    int SaveDevKey(const std::string& serial, const std::string& keyMd5, const std::string& key,
                   const std::string& user);
    int GetKeyFromKeyMap(const std::string& serial, const std::string& keyMd5, std::string& key,
                         const std::string& user);

    const std::string m_strConfigPath;
    const std::string m_passwordMarker;
    std::atomic<bool> m_bSaveKey = true;

    WPX_Mutex m_saveLock; // one load or save at a time; taken before m_tablesLock
    std::string m_machineSignature GUARDED_BY(m_saveLock);

    WPX_Mutex m_tablesLock;
    KeyTables m_tables GUARDED_BY(m_tablesLock);
};
