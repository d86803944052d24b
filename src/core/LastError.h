// Why the calling thread's last operation failed: a code, which the host reads, and a detail text, which the
// statistics reports quote. Success clears neither.
#pragma once

#include <annotations.h>
#include <vantrel/errors.h>

#include <string>

// The slot of the code exists from load to FreeSDKLastError, and again after CreateSDKLastError. While it
// is absent nothing is stored and every thread reads 0.
void CreateSDKLastError();
void FreeSDKLastError();

void SetSDKLastError(int code);
int GetSDKLastError();

void SetSDKLastErrorMsg(std::string text);
std::string GetSDKLastErrorMsg();
// Forgets the texts of all threads.
void ClearSDKLastErrorMsg();

// Sets the code, and returns -1.
int Fail(int code);
// Sets the code and the detail text, and returns -1.
int Fail(int code, const char* detailFormat, ...) PRINTF_FORMAT(2, 3);

// Whether a stream request that failed with the calling thread's last error is worth another try.
bool NeedRetryStream();
