// Cloud storage, which holds the same recordings as the cameras do.
#include "corva/Client.h"

using namespace corva;

namespace {
// The ids of cloud storage begin with the serial: "FRONT0001_1".
std::string SerialOf(const CloudDownloadInfo& info)
{
    // Prefers the camera id and falls back on the file id when that is empty. "FRONT0001_1" gives
    // "FRONT0001"; an id without an underscore is taken whole.
    const std::string id = *info.cameraId ? info.cameraId : info.fileId;
    return id.substr(0, id.find('_'));
}

// The times when they are given, else the recording that the file id names.
std::optional<Content> ContentOf(const Camera& camera, const CloudDownloadInfo& info)
{
    // A begin time outranks the file id, which is then not looked at. Without one, the id must
    // equal the name that the camera gives to one of its recordings, otherwise there is no
    // content.
    if (*info.beginTime)
        return Content{Content::Download, info.beginTime, info.endTime};
    for (const Recording& recording : camera.Describe().recordings)
        if (camera.FileName(recording) == info.fileId)
            return Content{Content::Download, recording.start, recording.stop};
    return std::nullopt;
}

// Looks up the camera, has the request admitted, and then either streams a recording or posts a
// picture. The value returned is a CorvaError, which WithSession turns into the last error.
int Download(Session& session, const ServerAddr& server, const CloudDownloadInfo& info)
{
    const auto camera = Network::Get().Find(SerialOf(info));
    if (!camera)
        return CORVA_ERROR_NO_RECORDING;
    // May be empty, which is not reported yet: the request goes to Admit first, with a blank
    // Download in place of the content, so an error from there comes before the missing recording.
    const auto content = ContentOf(*camera, info);
    const Arguments arguments{{"server", Endpoint(server)},
                              {"ticket", info.ticket},
                              {"session", TextOf(info.session, info.sessionLength)},
                              {"fileId", info.fileId},
                              {"cameraId", info.cameraId},
                              {"channel", info.channel},
                              {"fileType", info.fileType},
                              {"businessType", info.businessType}};
    if (const int error =
            camera->Admit(Route::Cloud, arguments + content.value_or(Content{Content::Download}).Describe()))
        return error;

    // A picture needs no recording, so missing content matters for the other file types alone.
    if (info.fileType != CORVA_FILE_PICTURE)
        return content ? session.StartStream({camera}, Route::Cloud, *content) : CORVA_ERROR_NO_RECORDING;
    if (const int error = session.StartChannel({camera}, Route::Cloud))
        return error;
    // The link may be gone again by now, for instance when another thread has closed the session.
    // The picture is then skipped and the call still succeeds.
    if (const auto link = session.Slot().Open())
        camera->PostCloudPicture(*link);
    return CORVA_OK;
}

int Play(Session& session, const ServerAddr& server, const ST_CLOUDVIDEO_INFO& info)
{
    // Has to precede the reading of info.files below, which takes the times from the first entry.
    // Further entries are not played, whatever fileCount says.
    if (!info.files || info.fileCount < 1)
        return CORVA_ERROR_PARAMETER;
    const auto camera = Network::Get().Find(info.serial);
    if (!camera)
        return CORVA_ERROR_NO_RECORDING;
    const Content content{Content::Playback, info.files->startTime, info.files->stopTime};
    if (const int error =
            camera->Admit(Route::Cloud, content.Describe() + Arguments{{"server", Endpoint(server)},
                                                                       {"ticket", info.ticket},
                                                                       {"channel", info.channel},
                                                                       {"businessType", info.businessType}}))
        return error;
    return session.StartStream({camera}, Route::Cloud, content);
}
} // namespace

int Corva_CloudPlayStart(int session, const ServerAddr* server, const ST_CLOUDVIDEO_INFO* info)
{
    // The action runs before WithSession returns, so capturing by reference is enough. Both
    // pointers are dereferenced once the session is found, so they must not be null for an open
    // handle.
    return WithSession(session, [&](Session& owner) { return Play(owner, *server, *info); });
}

int Corva_CloudReplayStart(int session, const ServerAddr* server, const CloudDownloadInfo* info)
{
    // Replay and download share one path, so a replay is also described as Content::Download.
    return Corva_CloudDownloadStart(session, server, info);
}

int Corva_CloudSeek(int session, const char* time)
{
    // The empty end keeps the range's present end, and the empty id means that no SeekDone is
    // sent. A session without an open playback link answers CORVA_ERROR_SESSION.
    return WithPlayback(session, [&](PlaybackLink& link) { return link.Seek(TextOf(time), {}, {}); });
}

int Corva_CloudControlEx(int session, const CorvaCloudControl* control)
{
    // The return type has to be written out, because the braced refusal at the end gives the
    // compiler nothing to deduce it from.
    const auto obey = [&](PlaybackLink& link) -> Verdict {
        if (control->command == CORVA_CONTROL_SPEED)
            return link.SetSpeed(control->speed, control->osdTime, control->mode);
        // Takes the first file's times, and its stop time becomes the new end of the range unless
        // it is empty. A seek without files falls through to BadRequest, as unknown commands do.
        if (control->command == CORVA_CONTROL_SEEK && control->files && control->fileCount > 0)
            return link.Seek(control->files->startTime, control->files->stopTime, {});
        return {.refusal = Refusal::BadRequest};
    };
    return WithPlayback(session, obey);
}

int Corva_CloudDownloadStart(int session, const ServerAddr* server, const CloudDownloadInfo* info)
{
    return WithSession(session, [&](Session& owner) { return Download(owner, *server, *info); });
}

int Corva_CloudDownloadStop(int session)
{
    return StopSession(session);
}

int Corva_CloudUploadStart(int session, const ServerAddr* server, const CloudUploadInfo* info)
{
    // The session carries the upload from call to call, so Corva_CloudInputData and
    // Corva_CloudUploadStop need the same handle as this one.
    return WithSession(session, [&](Session& owner) { return owner.BeginUpload(*server, *info); });
}

int Corva_CloudInputData(int session, const uint8_t* data, uint32_t length)
{
    return WithSession(session, [&](Session& owner) { return owner.AppendUpload(data, length); });
}

int Corva_CloudUploadStop(int session)
{
    return WithSession(session, [](Session& owner) { return owner.FinishUpload(); });
}
