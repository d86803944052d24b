#include "record/CloudFileRequest.h"

#include "core/LastError.h"
#include "core/Log.h"

#include <algorithm>

namespace {
struct TextLimit
{
    std::string CloudFileInfo::*text;
    size_t length;
};

constexpr TextLimit kTextLimits[] = {
    {&CloudFileInfo::Session, 1023},       {&CloudFileInfo::Ticket, 511},
    {&CloudFileInfo::FileId, 63},          {&CloudFileInfo::Offset, 31},
    {&CloudFileInfo::CameraId, 31},        {&CloudFileInfo::BeginTime, 31},
    {&CloudFileInfo::EndTime, 31},         {&CloudFileInfo::PermanentKey, 63},
    {&CloudFileInfo::PermanentKeyMd5, 63}, {&CloudFileInfo::UserName, 127},
};
} // namespace

std::optional<CloudFileRequest> ParseCloudFileRequest(const char* serverJson, const char* fileJson)
{
    CloudFileRequest request;
    if (ParserJsonCloudServerInfo(serverJson, request.server) != 0 ||
        ParserJsonCloudFileInfo(fileJson, request.file) != 0)
    {
        LOG_ERROR("The description of the cloud server or of the cloud file cannot be read");
        SetSDKLastError(QV_ERROR_JSON_PARSE);
        return std::nullopt;
    }

    // JSON can carry a NUL, behind which a path would end earlier than the text that was checked.
    for (const TextLimit& limit : kTextLimits)
    {
        std::string& text = request.file.*limit.text;
        text.resize(std::min({text.size(), text.find('\0'), limit.length}));
    }
    return request;
}
