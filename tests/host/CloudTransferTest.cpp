/*
 * Fetches cloud recordings and pictures into files and uploads buffers to the cloud, each transfer
 * in a slot of its own instead of a session. A start that is refused outright returns -1, sets the
 * last error and posts nothing. Otherwise it returns a slot, and success or failure follows as
 * messages for that slot, which the fixtures' helpers await and compare. Unless the host names a
 * file, a download lands in the cache folder under its file id, with a _tmp neighbour as working
 * copy that tests look for or put obstacles in place of.
 */
#include "host/Host.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <corva.h>

#include <future>

namespace {
namespace fs = std::filesystem;
using cameras::TestCamera;
using testing::ElementsAre;

const cameras::Recording kRecording = {"20240105T100000Z", "20240105T100004Z"};
constexpr size_t kPictures = 100;
constexpr char kPicture[] = R"({"FileType": 2})";
constexpr char kUnrecorded[] = R"({"BeginTime": "20240105T110000Z", "EndTime": "20240105T110004Z"})";

// Built by the JSON library, so that quotes, backslashes and NULs in a value are escaped.
std::string Member(const std::string& name, const std::string& value)
{
    Json::Value object;
    object[name] = value;
    return object.toStyledString();
}

// Every download keeps its slot, so that a slot's messages are those of one download.
struct CloudDownload : HostTest
{
    CloudDownload() : HostTest({.recordings = {kRecording}}) {}

    static int Start(const TestCamera& source, std::string_view changes = "{}")
    {
        return QV_StartCloudDownload(CloudServerJson().c_str(),
                                     CloudFileJson(source, kRecording, changes).c_str());
    }

    static std::string FileId(const TestCamera& source) { return source.Serial() + "_1_" + kRecording.start; }

    // The folder is made here because some tests put a link or a directory in it before a download
    // has.
    static fs::path Cached(const TestCamera& source, const char* ending = "")
    {
        const fs::path folder = HomeFolder() / "vantrel" / "Low";
        create_directories(folder);
        return folder / (FileId(source) + ending);
    }

    void ExpectComplete(const TestCamera& source, int slot)
    {
        // ENDED comes twice, first with the file's id. The list of types is exact, so a slot can
        // be checked this way only while it holds the messages of one finished download.
        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_ENDED, slot).text, FileId(source));
        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_ENDED, slot).text, "");
        EXPECT_THAT(host.Types(slot),
                    ElementsAre(QV_MSG_DOWNLOAD_STARTED, QV_MSG_DOWNLOAD_ENDED, QV_MSG_DOWNLOAD_ENDED));
    }

    // Of a download that could not begin, which has its slot all the same.
    Message Refusal(int slot)
    {
        EXPECT_GE(slot, 0);
        const Message failure = host.Await(QV_MSG_DOWNLOAD_FAILED, slot);
        EXPECT_THAT(host.Types(slot), ElementsAre(QV_MSG_DOWNLOAD_FAILED));
        return failure;
    }

    // Of a download that had started.
    void ExpectFailure(const TestCamera& source, int slot, int error)
    {
        const Message failure = host.Await(QV_MSG_DOWNLOAD_FAILED, slot);
        EXPECT_EQ(failure.error, error);
        EXPECT_EQ(failure.text, FileId(source));
        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_ENDED, slot).text, "");
        EXPECT_EQ(source.Links(Route::Cloud), 0);
        // Asks for a regular file because one test puts a directory under this name.
        EXPECT_FALSE(is_regular_file(Cached(source)));
    }

    TestCamera encrypted{{.key = "garden-key", .recordings = {kRecording}}};
};

TEST_F(CloudDownload, ARecordingGoesToTheCacheFolderReadableWithoutItsKeyAndOnlyOnce)
{
    for (const TestCamera* source : {&camera, &encrypted})
    {
        const int slot = Start(*source);
        ExpectComplete(*source, slot);
        const auto checksums = FrameChecksums(Cached(*source));
        EXPECT_EQ(checksums.size(), kPictures);
        EXPECT_TRUE(IsUnbrokenRun(checksums, PatternChecksums()));
        EXPECT_FALSE(exists(Cached(*source, "_tmp")));
        EXPECT_EQ(source->Last(Route::Cloud)["ticket"], "cloud-ticket-88d0");

        int ended = -1;
        int bytes = 0;
        QV_GetDownloadStatus(slot, &ended, &bytes);
        EXPECT_EQ(ended, 0);
        // The count need not match the file exactly: for a file of 1000 bytes, 900 are enough.
        EXPECT_GE(bytes, file_size(Cached(*source)) * 9 / 10);

        EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_ENDED, Start(*source)).text, FileId(*source));
        EXPECT_EQ(source->Count(Route::Cloud), 1);
    }
}

TEST_F(CloudDownload, AStartThatFailsTellsOfNothingAndTheNextDownloadHearsOnlyItsOwn)
{
    const std::string server = CloudServerJson();
    const std::string file = CloudFileJson(camera, kRecording);
    const std::tuple<std::string, std::string, int> refusals[] = {
        {server, "", QV_ERROR_BAD_ARGUMENT}, {"", file, QV_ERROR_BAD_ARGUMENT},
        {server, "{", QV_ERROR_JSON_PARSE},  {"{", file, QV_ERROR_JSON_PARSE},
        {server, "[]", QV_ERROR_JSON_PARSE},
    };
    for (const auto& [serverJson, fileJson, error] : refusals)
    {
        EXPECT_EQ(QV_StartCloudDownload(serverJson.c_str(), fileJson.c_str()), -1) << fileJson;
        EXPECT_EQ(QV_GetLastError(), error) << serverJson << " " << fileJson;
    }

    // The refusals would have posted their messages first, so they would have come by now.
    ExpectComplete(camera, Start(camera));
    EXPECT_THAT(host.Types(),
                ElementsAre(QV_MSG_DOWNLOAD_STARTED, QV_MSG_DOWNLOAD_ENDED, QV_MSG_DOWNLOAD_ENDED));
}

TEST_F(CloudDownload, AFileThatTheHostNamesIsWrittenThereAndNowhereElse)
{
    const fs::path folder = MakeTempFolder();
    WriteFile(folder / "clip", "the host's own");
    WriteFile(folder / "clip_tmp", "an old copy");
    // The chosen name looks like the working copy of clip, and must be taken as it stands, without
    // touching clip.
    ExpectComplete(encrypted, Start(encrypted, Member("FileName", folder / "clip_tmp")));
    EXPECT_EQ(PicturesOfFile(folder / "clip_tmp").size(), kPictures);
    EXPECT_EQ(ReadFile(folder / "clip"), "the host's own");
}

TEST_F(CloudDownload, APathIsRefusedRatherThanCutIntoAnother)
{
    const fs::path folder = MakeTempFolder();
    // Repeated slashes count as one, so this still names clip in the folder, but is 255 + 4 = 259
    // characters long. One character more is refused.
    const std::string longest = folder.string() + std::string(255 - folder.string().size(), '/') + "clip";
    // The length of 7 keeps the NUL and the b in the string. Cut at the NUL, the path would name
    // clip, and the folder would not stay empty.
    for (const std::string& path :
         {longest + "2", folder.string() + std::string("/clip\0b", 7), (folder / "none" / "clip").string()})
        EXPECT_EQ(Refusal(Start(camera, Member("FileName", path))).error, QV_ERROR_FILE_OPEN) << path;
    EXPECT_TRUE(fs::is_empty(folder));
    ExpectComplete(camera, Start(camera, Member("FileName", longest)));
}

TEST_F(CloudDownload, ASecondDownloadOfTheSameFileLeavesTheFirstAlone)
{
    camera.SilenceNext(Route::Cloud, TestCamera::After::Open);
    const int first = Start(camera);
    host.Await(QV_MSG_DOWNLOAD_STARTED, first);
    // Gives the first file some content, which would be lost if the second start truncated it.
    camera.Inject(Route::Cloud, CORVA_DATA_HEADER, "so far");
    EXPECT_EQ(Refusal(Start(camera)).error, QV_ERROR_FILE_OPEN);

    camera.Inject(Route::Cloud, CORVA_DATA_FINAL_END, "");
    ExpectComplete(camera, first);
    EXPECT_EQ(ReadFile(Cached(camera)), "so far");
}

TEST_F(CloudDownload, APictureIsDecrypted)
{
    ExpectComplete(camera, Start(camera, kPicture));
    EXPECT_EQ(ReadFile(Cached(camera)), camera.Picture());
    ExpectComplete(encrypted, Start(encrypted, kPicture));
    // The decrypted picture is read from the _tmp name, unlike the plain one above.
    EXPECT_EQ(ReadFile(Cached(encrypted, "_tmp")), encrypted.Picture());
}

TEST_F(CloudDownload, APictureWithoutEndDoesNotFillTheMemory)
{
    encrypted.SilenceNext(Route::Cloud, TestCamera::After::Open);
    const int slot = Start(encrypted, kPicture);
    ASSERT_TRUE(encrypted.AwaitLinks(Route::Cloud, 1));
    const std::string mebibyte(1 << 20, 'x');
    // Runs from 0 to 32 inclusive, which makes 33 MiB without an end mark. The download has to
    // give up by then.
    for (int sent = 0; sent <= 32; ++sent)
        encrypted.Inject(Route::Cloud, CORVA_DATA_STREAM, mebibyte);
    ExpectFailure(encrypted, slot, QV_ERROR_NO_RESOURCE);
}

TEST_F(CloudDownload, AWrongOrMissingKeyIsReported)
{
    for (const char* key : {"another", ""})
        EXPECT_EQ(Refusal(Start(encrypted, Member("PermanentKey", key))).error, QV_ERROR_NO_DEVICE_KEY);
    EXPECT_EQ(encrypted.Count(Route::Cloud), 0);

    // This key matches its digest, but not the file.
    for (Json::Value changes : {JsonOf("{}"), JsonOf(kPicture)})
    {
        // Key and digest are changed together so that the check passes. The download then starts
        // and fails only in decrypting, hence ExpectFailure and not Refusal.
        changes["PermanentKey"] = "another";
        changes["PermanentKeyMd5"] = KeyMd5("another");
        ExpectFailure(encrypted, Start(encrypted, changes.toStyledString()), QV_ERROR_DECRYPT);
    }
}

// Unlike a replay, a download takes no account of CloseKeyAuth: the key is checked, and stored.
TEST_F(CloudDownload, ChecksAndStoresTheKeyWhateverCloseKeyAuthSays)
{
    Json::Value changes = JsonOf(R"({"PermanentKey": "another", "CloseKeyAuth": 1})");
    EXPECT_EQ(Refusal(Start(encrypted, changes.toStyledString())).error, QV_ERROR_NO_DEVICE_KEY);
    changes["PermanentKey"] = encrypted.Key();
    ExpectComplete(encrypted, Start(encrypted, changes.toStyledString()));

    // With the file still in the cache, the next start would be answered from it and would show
    // nothing about the stored key.
    ASSERT_TRUE(fs::remove(Cached(encrypted)));
    ExpectComplete(encrypted, Start(encrypted, Member("PermanentKey", "")));
}

TEST_F(CloudDownload, ADamagedFrameCostsOnlyThePicturesUpToTheNextKeyFrame)
{
    encrypted.DamageNextAfter(Route::Cloud, 30);
    ExpectComplete(encrypted, Start(encrypted));
    const std::vector<uint32_t> numbers = NumbersOf(PicturesOfFile(Cached(encrypted)));
    // Pictures 0 to 29 arrive, 30 to 49 are lost, and 50 is the next key frame: 100 - 20 = 80
    // remain, and the step across the gap is 21.
    ASSERT_EQ(numbers.size(), kPictures - 20);
    EXPECT_EQ(numbers[30], numbers[29] + 21);
    EXPECT_EQ(FrameChecksums(Cached(encrypted)).size(), numbers.size());
    EXPECT_FALSE(exists(Cached(encrypted, "_tmp")));
}

TEST_F(CloudDownload, ANameThatWouldLeaveTheCacheFolderIsRefused)
{
    for (const char* changes : {R"({"FileId": "../out"})", R"({"FileId": "..\\out"})", R"({"FileId": ".."})",
                                R"({"FileId": "..\u0000a"})", R"({"FileId": "", "CameraId": "../out"})",
                                R"({"FileId": "", "BeginTime": ""})"})
    {
        EXPECT_EQ(Refusal(Start(camera, changes)).error, QV_ERROR_FILE_OPEN) << changes;
    }
    EXPECT_EQ(camera.Count(Route::Cloud), 0);
}

TEST_F(CloudDownload, AFailureLeavesNothingThatCouldBeTakenForTheFile)
{
    for (TestCamera* source : {&camera, &encrypted})
    {
        SCOPED_TRACE(source->Key());
        source->FailNext(Route::Cloud, CORVA_ERROR_OFFLINE);
        // One failure is enough here, whereas a session's range download tries again.
        EXPECT_EQ(Refusal(Start(*source)).error, QV_ERROR_BASE_CAS + static_cast<int>(CORVA_ERROR_OFFLINE));
        EXPECT_EQ(Refusal(Start(*source, kUnrecorded)).error,
                  QV_ERROR_BASE_CAS + static_cast<int>(CORVA_ERROR_NO_RECORDING));

        source->CutNextAfter(Route::Cloud, 30);
        ExpectFailure(*source, Start(*source), source == &camera ? int{QV_ERROR_RECEIVE} : QV_ERROR_NONE);
        EXPECT_FALSE(exists(Cached(*source, "_tmp")));

        for (const char* changes : {"{}", kPicture})
        {
            // Linux lets this device be opened but fails each write for lack of space. Making the
            // link again in the second round throws unless the failed download has removed the
            // first.
            fs::create_symlink("/dev/full", Cached(*source, "_tmp"));
            ExpectFailure(*source, Start(*source, changes), QV_ERROR_FILE_WRITE);
        }

        // Has to come last, as the directory stays and blocks later downloads from this source.
        create_directory(Cached(*source)); // which no file can be renamed over
        ExpectFailure(*source, Start(*source), QV_ERROR_FILE_WRITE);
    }
}

TEST_F(CloudDownload, AnEncryptedStreamMustBeginWithAWholeHeader)
{
    encrypted.SilenceNext(Route::Cloud, TestCamera::After::Open);
    const int slot = Start(encrypted);
    host.Await(QV_MSG_DOWNLOAD_STARTED, slot);
    // The four bytes come after STARTED, so this is the failure of a running download, and its
    // error code is none.
    encrypted.Inject(Route::Cloud, CORVA_DATA_HEADER, "IMZW");
    ExpectFailure(encrypted, slot, QV_ERROR_NONE);
}

TEST_F(CloudDownload, TheMessageHandlerCanStopADownloadHalfway)
{
    camera.SilenceNext(Route::Cloud, TestCamera::After::Header);
    // Set before the start, since STARTED may come at once. The camera falls silent after the
    // header, so the download would not end without the stop.
    host.OnMessage([](const Message& message) {
        if (message.type == QV_MSG_DOWNLOAD_STARTED)
            EXPECT_EQ(QV_StopDownload(message.session), 0);
    });
    host.Await(QV_MSG_DOWNLOAD_STARTED, Start(camera));
    EXPECT_EQ(host.Await(QV_MSG_DOWNLOAD_ENDED).text, "");
    EXPECT_EQ(camera.Links(Route::Cloud), 0);
    EXPECT_FALSE(exists(Cached(camera)));
}

struct CloudUpload : HostTest
{
    // Member initialisers run before this body, so the folder exists although it is declared last.
    CloudUpload() { servers.SetUploadFolder(folder); }

    static int Start(const std::string& data)
    {
        return QV_StartCloudUpload(CloudServerJson().c_str(), R"({"Session": "s-1", "FileId": "clip-7"})",
                                   data.data(), static_cast<int>(data.size()));
    }

    const fs::path folder = MakeTempFolder();
};

TEST_F(CloudUpload, TheDataArrivesByteForByteInPacedChunks)
{
    std::string data;
    // 20481 is two chunks of 10240 and one byte, hence three data calls, the last of length 1. The
    // values repeat every 251 bytes, so the second chunk begins with 10240 % 251 = 200, and
    // swapped chunks would show.
    while (data.size() < 20481)
        data += static_cast<char>(data.size() % 251);
    EXPECT_EQ(Start(""), -1);
    EXPECT_EQ(QV_StartCloudUpload(CloudServerJson().c_str(), "{", data.data(), 1), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_JSON_PARSE);

    const auto begin = WPX_Clock::now();
    EXPECT_EQ(Start(data), 0);
    EXPECT_EQ(host.Await(QV_MSG_UPLOAD_DONE, 0).text, "clip-7");
    EXPECT_THAT(host.Types(0), ElementsAre(QV_MSG_UPLOAD_DONE)) << "the failed starts have told of nothing";
    EXPECT_GE(WPX_Clock::now() - begin, 150ms);
    EXPECT_TRUE(ReadFile(folder / "clip-7") == data);
    EXPECT_EQ(servers.Count(Call::UploadData), 3);
    EXPECT_EQ(servers.Last(Call::UploadData)["length"], "1");
    EXPECT_EQ(servers.Last(Call::UploadStart)["session"], "s-1");
}

TEST_F(CloudUpload, AFailureOfAnyStepOrTheLibrarysEndIsReported)
{
    for (const Call step : {Call::UploadStart, Call::UploadData, Call::UploadStop})
    {
        servers.FailNext(step, CORVA_ERROR_OFFLINE);
        EXPECT_EQ(host.Await(QV_MSG_UPLOAD_FAILED, Start("data")).error,
                  QV_ERROR_BASE_CAS + static_cast<int>(CORVA_ERROR_OFFLINE));
    }
    // Ten mebibytes make 1024 chunks, so the paced upload is still going when the host finishes.
    const int slot = Start(std::string(10 << 20, 'x'));
    host.Finish();
    // Read without awaiting: the failure must have been posted by the time Finish returns.
    EXPECT_THAT(host.Types(slot), ElementsAre(QV_MSG_UPLOAD_FAILED));
    EXPECT_EQ(host.Await(QV_MSG_UPLOAD_FAILED, slot).error, QV_ERROR_NONE);
}

TEST_F(CloudUpload, TheSlotsOfFinishedUploadsAreUsedAgain)
{
    std::promise<void> gate;
    // Holds each upload at its first step, so that no slot comes free while the rest are filled.
    // The future is shared because all of them wait on it.
    servers.OnRequest(Call::UploadStart, [opened = gate.get_future().share()] { opened.wait(); });
    for (int slot = 0; slot < QV_MAX_UPLOADS; ++slot)
        EXPECT_EQ(Start("data"), slot);
    EXPECT_EQ(Start("data"), -1);

    gate.set_value();
    host.Await(QV_MSG_UPLOAD_DONE, 0);
    // Other uploads may have finished by now too, but the lowest free slot is given out.
    EXPECT_EQ(Start("data"), 0);
    host.Await(QV_MSG_UPLOAD_DONE, 0);
}
} // namespace
