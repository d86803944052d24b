// The password of an older device. The host's credentials are Base64 of "user:password", and the play URL
// ends in "&user&serial", under which the password is stored.
#pragma once

#include <optional>
#include <string>

// The password in the credentials, or the stored one when that is the marker. None for credentials that are
// not Base64, and when none is stored.
std::optional<std::string> ProDevPwd(const std::string& url, const std::string& auth);

// The credentials that the device is sent, which always name the default user. Empty on failure.
std::string MakeDevAuth(const std::string& password);

// The P2P and relay routes take only the factory password. Another one is QV_ERROR_PASSWORD_REFUSED.
bool CheckDevPwd(const std::string& auth);

bool SaveDevPwd(const std::string& url, const std::string& password);
