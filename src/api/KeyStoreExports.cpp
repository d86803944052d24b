// Stored keys and passwords.
#include "api/Export.h"
#include "services/LocalConfig_V17.h"

static_assert(CLocalConfig_V17::kNoUserName == QV_KEY_NO_USER &&
              CLocalConfig_V17::kNoRecord == QV_KEY_NO_RECORD);

namespace {
// Runs an operation that may fill the secret in. One that the host gave is not written back.
template <class Operation>
int CompleteSecret(char* buffer, Operation complete)
{
    return Guarded([&] {
        std::string secret = buffer;
        const int result = complete(CLocalConfig_V17::GetInstance(), secret);
        if (result == 0 && secret != buffer)
            WriteText(buffer, QV_SECRET_SIZE, secret);
        return result;
    });
}
} // namespace

int QV_ProcDevCurrentKey_V17(const char* serial, const char* keyMd5, char* key, const char* user,
                             bool /*flag*/)
{
    if (!serial || !keyMd5 || !key || !user)
        return Fail(QV_ERROR_NO_RESOURCE);
    return CompleteSecret(key, [&](auto& store, auto& secret) {
        return store.permanentKeyDispose(serial, keyMd5, secret, user);
    });
}

int QV_GetDevPwd_V16(const char* serial, const char* user, char* password)
{
    if (!serial || !user || !password)
        return -1;
    return CompleteSecret(
        password, [&](auto& store, auto& secret) { return store.GetLocalPwd_V16(serial, user, secret); });
}

int QV_SetDevPwd_V16(const char* serial, const char* user, const char* password)
{
    if (!serial || !user || !password)
        return -1;
    return Guarded([&] { return CLocalConfig_V17::GetInstance().SetLocalPwd_V16(serial, user, password); });
}

int QV_HandleUserInfo(const char* user, bool save, unsigned flag)
{
    if (!user)
        return -1;
    return Guarded(
        [&] { return CLocalConfig_V17::GetInstance().HandleUserInfo(user, save, flag == QV_USER_INFO_SET); });
}
