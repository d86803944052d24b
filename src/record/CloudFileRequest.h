#pragma once

#include "params/CloudInfo.h"

#include <optional>

// The cloud file that a download or an upload is about, and its server. A plain value.
struct CloudFileRequest
{
    CloudServerInfo server;
    CloudFileInfo file;
};

// Cuts each text to the length that a request allows, but for the FileName: a cut path would be another
// file's. None, with QV_ERROR_JSON_PARSE, when either description cannot be read.
std::optional<CloudFileRequest> ParseCloudFileRequest(const char* serverJson, const char* fileJson);
