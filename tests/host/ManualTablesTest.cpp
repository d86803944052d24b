// The manual gives how each kind of play ends, and the results of the controls, of the picture and the sound,
// and of a recording's start, as tables. This reads them from the header itself, plays every row to its end
// and makes every call of every row. With VANTREL_PRINT_TABLES set it prints what it sees, in the header's
// format, instead of checking it.
#include "host/RecordedPlay.h"
#include "support/Folders.h"
#include "support/OlderDevice.h"
#include "support/Video.h"

#include <corva.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace {
const cameras::Recording kHour = {At(0), At(3600)};
const cameras::Recording kMinute = {At(0), At(60)};

// A code that no cell gives: a call that leaves it has left the last error alone.
constexpr int kSeed = QV_ERROR_JSON_PARSE;
// What the camera answers to a request that it refuses.
constexpr int kRefusal = CORVA_ERROR_OFFLINE;

struct Table
{
    int line = 0; // of its header row, counted from 1
    std::vector<std::string> columns;
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
};

std::vector<std::string> CellsOf(const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '|');)
    {
        const size_t begin = cell.find_first_not_of(' ');
        cells.push_back(begin == cell.npos ? "" : cell.substr(begin, cell.find_last_not_of(' ') - begin + 1));
    }
    return cells;
}

// A table begins with a row whose first cell is "play", and ends at the first line without a '|'.
std::vector<Table> TablesOf(const std::string& path)
{
    std::ifstream file(path);
    std::vector<Table> tables;
    bool inTable = false;
    int number = 0;
    for (std::string line; std::getline(file, line);)
    {
        ++number;
        const size_t text = line.find_first_not_of(" */");
        line = text == line.npos ? "" : line.substr(text);
        if (line.find('|') == line.npos)
        {
            inTable = false;
            continue;
        }
        std::vector<std::string> cells = CellsOf(line);
        if (!inTable && cells.front() == "play")
        {
            tables.push_back({.line = number, .columns = {cells.begin() + 1, cells.end()}});
            inTable = true;
        }
        else if (inTable)
            tables.back().rows.emplace_back(cells.front(),
                                            std::vector<std::string>(cells.begin() + 1, cells.end()));
    }
    return tables;
}

struct Manual;

// Brings the session into the state of a row.
using Arrange = std::function<void(Manual&, int session)>;

struct Column
{
    std::function<double(Manual&, int session)> call;
    std::optional<Call> asked; // the request of the camera that a `src` cell stands for
};

struct Manual : testing::Test
{
    Manual()
    {
        QV_SetUserCacheDir(folder.c_str());
        older.Answer("deviceInfo", "<DeviceInfo><serialNumber>QV-7200-0815RR</serialNumber></DeviceInfo>");
    }

    // A session's messages of that type from now on: its index may have served an earlier cell.
    std::function<void()> Expect(int type, int session)
    {
        const size_t before = host.Received(type, session).size();
        return [=, this] {
            ASSERT_TRUE(Eventually([&] { return host.Received(type, session).size() > before; }))
                << "no message " << type << " for session " << session;
        };
    }

    void Shown(int session, void* window)
    {
        if (window != nullptr)
        {
            int time[6];
            ASSERT_TRUE(Eventually([&] { return QV_GetOSDTime(session, time) == 0; }));
        }
        else
            host.Stream(session).Await(QV_DATA_STREAM);
    }

    void Play(int session, void* window, int type, unsigned route, const cameras::TestCamera& from,
              const cameras::Recording& range = kHour, const std::string& device = "{}")
    {
        const auto started = Expect(QV_MSG_PLAY_STARTED, session);
        playing.insert(session);
        ASSERT_EQ(host.Play(from, {.session = session,
                                   .window = window,
                                   .type = type,
                                   .range = range,
                                   .route = route,
                                   .device = device}),
                  0);
        started();
        Shown(session, window);
    }

    void CloudReplay(int session, void* window, const cameras::Recording& range = kHour)
    {
        const auto started = Expect(QV_MSG_PLAY_STARTED, session);
        playing.insert(session);
        ASSERT_EQ(QV_StartCloudReplay(session, window, CloudServerJson().c_str(),
                                      CloudFileJson(camera, range).c_str()),
                  1);
        started();
        Shown(session, window);
    }

    void PlayFile(int session, void* window = kOffScreenWindow, const std::string& path = {})
    {
        const auto opened = Expect(QV_MSG_FILE_OPENED, session);
        playing.insert(session);
        ASSERT_EQ(QV_PlayFile(session, (path.empty() ? clip : path).c_str(), 0, window, nullptr), 0);
        opened();
        ASSERT_TRUE(Eventually([&] { return QV_GetPlayedTime(session) > 0; }));
    }

    void PlayUrl(int session)
    {
        const std::string port = std::to_string(older.Port());
        const std::string url = "Kestra://localhost:" + port + ":127.0.0.1:lan:" + port +
                                ":9:0815:2:1:77:192.0.2.50:6800?8000&owner&0815";
        const auto failed = Expect(QV_MSG_PLAY_EXCEPTION, session);
        playing.insert(session);
        ASSERT_EQ(QV_Play(session, url.c_str(), Credentials("owner", kFactoryPassword).c_str(), 0,
                          kOffScreenWindow, nullptr, kMinute.stop.c_str(), "", QV_URL_ROUTE_AUTO),
                  0);
        failed();
    }

    void Cached(int session, const cameras::Recording& range = kMinute)
    {
        const auto reported = Expect(QV_MSG_PLAYBACK_REPORT, session);
        const auto started = Expect(QV_MSG_PLAY_STARTED, session);
        playing.insert(session);
        ASSERT_EQ(host.Play(fast, {.session = session,
                                   .window = kOffScreenWindow,
                                   .type = QV_PLAY_CACHED_PLAYBACK,
                                   .range = range}),
                  0);
        started();
        reported();
    }

    // Each play ends here, so that no message of it comes once its session serves another cell.
    void Stop(int session)
    {
        if (playing.erase(session) == 0)
            return;
        const auto stopped = Expect(QV_MSG_PLAY_STOPPED, session);
        ASSERT_EQ(QV_Stop_V17(session), 0);
        stopped();
    }

    // The free sends QV_MSG_PLAY_STOPPED and then QV_MSG_DOWNLOAD_STOPPED, which must not reach the next use
    // of the index.
    void Free(int session)
    {
        const auto freed = Expect(QV_MSG_DOWNLOAD_STOPPED, session);
        host.Free(session);
        freed();
    }

    std::set<int> playing;
    std::string figures; // what the last QV_StreamInfo read, as "frames,bytes,total"
    const std::filesystem::path folder = MakeTempFolder();
    const std::string clip = MakeClip(folder / "minute.mp4", {.frames = 1500, .width = 64, .height = 48});
    const std::string shortClip = MakeClip(folder / "short.mp4", {.frames = 100, .width = 64, .height = 48});
    cameras::TestServers servers;
    cameras::TestCamera camera{{.routes = {Route::Direct, Route::Relay}, .recordings = {kHour}}};
    // Sends a recording as fast as it is asked for.
    cameras::TestCamera fast{
        {.routes = {Route::Direct, Route::Relay}, .recordings = {kMinute}, .playbackPace = 0}};
    // Reached over P2P alone.
    cameras::TestCamera p2p{{.routes = {Route::P2P}, .recordings = {kHour}}};
    OlderDevice older;
    Host host;
};

void* const kWindow = kOffScreenWindow;

Arrange Device(int type, void* window, unsigned route = QV_ROUTE_DIRECT)
{
    return [=](Manual& m, int s) { m.Play(s, window, type, route, m.camera); };
}

Arrange Then(Arrange first, std::function<void(Manual&, int)> next)
{
    return [=](Manual& m, int s) {
        first(m, s);
        if (!testing::Test::HasFatalFailure())
            next(m, s);
    };
}

Arrange Stopped(Arrange play)
{
    return Then(play, [](Manual& m, int s) { m.Stop(s); });
}

const auto kPaused = [](Manual&, int s) { ASSERT_EQ(QV_Pause(s), 0); };
const auto kAtScale2 = [](Manual&, int s) { ASSERT_EQ(QV_VantrelCtrl(s, 2, At(1).c_str(), 0), 0); };

const std::vector<std::pair<std::string, Arrange>> kRows = {
    {"live, window", Device(QV_PLAY_LIVE, kWindow)},
    {"live, window, relay", Device(QV_PLAY_LIVE, kWindow, QV_ROUTE_RELAY_ONLY)},
    {"live, no window", Device(QV_PLAY_LIVE, nullptr)},
    {"playback, window", Device(QV_PLAY_PLAYBACK, kWindow)},
    {"playback, window, relay", Device(QV_PLAY_PLAYBACK, kWindow, QV_ROUTE_RELAY_ONLY)},
    {"playback, no window", Device(QV_PLAY_PLAYBACK, nullptr)},
    {"playback, no window, relay", Device(QV_PLAY_PLAYBACK, nullptr, QV_ROUTE_RELAY_ONLY)},
    {"download, window", Device(QV_PLAY_DOWNLOAD, kWindow)},
    {"download, no window", Device(QV_PLAY_DOWNLOAD, nullptr)},
    {"download, paused", Then(Device(QV_PLAY_DOWNLOAD, kWindow), kPaused)},
    {"cached playback", [](Manual& m, int s) { m.Cached(s); }},
    {"cloud, window", [](Manual& m, int s) { m.CloudReplay(s, kWindow); }},
    {"cloud, no window", [](Manual& m, int s) { m.CloudReplay(s, nullptr); }},
    {"file", [](Manual& m, int s) { m.PlayFile(s); }},
    {"url", [](Manual& m, int s) { m.PlayUrl(s); }},
    {"arrived",
     [](Manual& m, int s) {
         m.Play(s, kWindow, QV_PLAY_PLAYBACK, QV_ROUTE_DIRECT, m.fast, kMinute);
         m.host.Stream(s).Await(QV_DATA_FINAL_END);
     }},
    {"never played", [](Manual&, int) {}},
    {"stopped live, no window", Stopped(Device(QV_PLAY_LIVE, nullptr))},
    {"stopped playback, scale 2", Stopped(Then(Device(QV_PLAY_PLAYBACK, kWindow), kAtScale2))},
    {"stopped playback, no window", Stopped(Device(QV_PLAY_PLAYBACK, nullptr))},
    {"stopped cloud, no window", Stopped([](Manual& m, int s) { m.CloudReplay(s, nullptr); })},
    {"stopped file", Stopped([](Manual& m, int s) { m.PlayFile(s); })},
    {"stopped no window, then url",
     Stopped(Then(Stopped(Device(QV_PLAY_LIVE, nullptr)), [](Manual& m, int s) { m.PlayUrl(s); }))},
};

const QV_Rect kRegion = {0, 0, 32, 24};

const std::map<std::string, Column> kColumns = {
    {"Pause", {[](Manual&, int s) { return QV_Pause(s); }, Call::Pause}},
    {"Resume", {[](Manual&, int s) { return QV_Resume(s); }, Call::Resume}},
    {"Speed2", {[](Manual&, int s) { return QV_VantrelCtrl(s, 2, At(1).c_str(), 0); }, Call::Speed}},
    {"Speed1", {[](Manual&, int s) { return QV_VantrelCtrl(s, 1, At(1).c_str(), 0); }, Call::Speed}},
    {"Speed0", {[](Manual&, int s) { return QV_VantrelCtrl(s, 0, At(1).c_str(), 0); }, Call::Speed}},
    {"Scale", {[](Manual&, int s) { return double{QV_GetScale(s)}; }}},
    {"Slow", {[](Manual&, int s) { return QV_Slow(s); }, Call::Speed}},
    {"Frame", {[](Manual&, int s) { return QV_FrameForward(s); }}},
    {"Seek", {[](Manual&, int s) { return QV_Seek(s, At(600).c_str(), kHour.stop.c_str()); }, Call::Seek}},
    {"Range", {[](Manual&, int s) { return QV_ChangeRange(s, At(600).c_str(), nullptr); }}},
    {"DecPos", {[](Manual&, int s) { return QV_SetDecPos(s, 1000); }}},
    {"Next", {[](Manual& m, int s) {
         return QV_SetNextRecordInfo(s, m.host.ClientId(), QV_RECORD_ON_DEVICE, DeviceJson(m.fast).c_str(),
                                     ServerJson().c_str(), At(0).c_str(), At(60).c_str());
     }}},

    {"Wnd", {[](Manual&, int s) { return QV_ResetPlayWnd(s, kOffScreenWindow); }}},
    {"Refresh", {[](Manual&, int s) { return QV_RefreshPlay(s); }}},
    {"Region", {[](Manual&, int s) { return QV_SetDisplayRegion(s, 1, &kRegion, kOffScreenWindow, true); }}},
    {"Size", {[](Manual&, int s) {
         int width = 0;
         int height = 0;
         return QV_GetPictureSize(s, &width, &height);
     }}},
    {"Played", {[](Manual&, int s) { return QV_GetPlayedTime(s); }}},
    {"OSD", {[](Manual&, int s) {
         int time[6];
         return QV_GetOSDTime(s, time);
     }}},
    {"Stream", {[](Manual& m, int s) {
         unsigned frameRate = 0;
         unsigned byteRate = 0;
         uint64_t total = 0;
         const int result = QV_StreamInfo(s, &frameRate, &byteRate, &total);
         m.figures = std::to_string(frameRate) + "," + std::to_string(byteRate) + "," + std::to_string(total);
         return result;
     }}},
    {"JPEG", {[](Manual& m, int s) { return QV_JPEGCapture(s, (m.folder / "shot.jpg").c_str()); }}},
    {"JPEGEx", {[](Manual&, int s) {
         unsigned char* picture = nullptr;
         int size = 0;
         const int result = QV_JPEGCaptureEx(s, &picture, &size);
         if (picture != nullptr)
             QV_JPEGCaptureExFree(picture);
         return result;
     }}},
    {"Open", {[](Manual&, int s) { return QV_OpenSound(s); }}},
    {"Close", {[](Manual&, int s) { return QV_CloseSound(s); }}},
    {"SetVol", {[](Manual&, int s) { return QV_SetVolume(s, 30000); }}},
    {"GetVol", {[](Manual&, int s) { return static_cast<double>(QV_GetVolume(s)); }}},
    {"Save", {[](Manual& m, int s) {
         const int result = QV_StartSave(s, (m.folder / "saved.mp4").c_str(), QV_PACK_MP4);
         if (result == 0)
             QV_StopSave(s);
         return result;
     }}},
};

void SeedLastError()
{
    QV_CheckDeviceDirect("c", R"({"Serial": 1})", "{}");
    ASSERT_EQ(QV_GetLastError(), kSeed);
}

std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

struct Observed
{
    double result;
    int error;
    std::string figures; // of a successful QV_StreamInfo, which the cell gives in place of its result

    std::string Text() const
    {
        if (!figures.empty() && result == 0)
            return figures;
        return Number(result) + "/" + (error == kSeed ? "-" : std::to_string(error));
    }
};

// Figures such as "0,0,40": each a number, ">N" for one above N, or "n" for any.
bool FiguresHold(const std::string& cell, const std::string& seen)
{
    std::istringstream expected(cell);
    std::istringstream got(seen);
    std::string want;
    std::string figure;
    while (std::getline(expected, want, ','))
    {
        if (!std::getline(got, figure, ','))
            return false;
        const bool holds = want == "n" || figure == want ||
                           (want.starts_with('>') && std::stoull(figure) > std::stoull(want.substr(1)));
        if (!holds)
            return false;
    }
    return !std::getline(got, figure, ',');
}

// What the camera's refusal of a call gives, for the cells that stand for the answer of the source. The call
// itself has returned 0: the source took it.
const std::map<std::string, std::function<bool(const Observed&)>> kRefusals = {
    {"src", [](const Observed& refused) { return refused.result == -1 && refused.error != kSeed; }},
    {"src-", [](const Observed& refused) { return refused.result == -1 && refused.error == kSeed; }},
    {"src+", [](const Observed& refused) { return refused.result > 0 && refused.error == kSeed; }},
    {"err", [](const Observed& refused) { return refused.result > 0 && refused.error == refused.result; }},
};

// Whether the cell holds for what the call gives, made again with the camera refusing where the cell says
// so; `got` tells what was seen.
bool Holds(const std::string& cell, const std::function<Observed(bool refused)>& call, std::string& got)
{
    const Observed seen = call(false);
    got = seen.Text();
    if (const auto refusal = kRefusals.find(cell); refusal != kRefusals.end())
    {
        if (seen.result != 0)
            return false;
        const Observed refused = call(true);
        got += ", refused " + refused.Text();
        return refusal->second(refused);
    }
    if (cell == ">=0")
        return seen.result >= 0;
    if (cell.find(',') != cell.npos)
        return seen.result == 0 && FiguresHold(cell, seen.figures);
    if (cell.find('/') == cell.npos)
        return Number(seen.result) == cell;
    return got == cell;
}

// The tables of the calls, each by its columns.
const std::vector<std::vector<std::string>> kTables = {
    {"Pause", "Resume", "Speed2", "Speed1", "Speed0", "Scale", "Slow"},
    {"Frame", "Seek", "Range", "DecPos", "Next"},
    {"Wnd", "Refresh", "Region", "Size", "Played", "OSD", "Stream"},
    {"JPEG", "JPEGEx", "Open", "Close", "SetVol", "GetVol", "Save"},
};

// The call of a cell, on a play of its own.
Observed Make(Manual& manual, const Arrange& arrange, const Column& column, bool refused)
{
    const int session = manual.host.NewSession();
    arrange(manual, session);
    if (refused)
        manual.camera.FailNext(*column.asked, kRefusal), manual.fast.FailNext(*column.asked, kRefusal);
    SeedLastError();
    manual.figures.clear();
    const double result = column.call(manual, session);
    const Observed seen = {result, QV_GetLastError(), manual.figures};
    if (refused)
        manual.camera.Heal(*column.asked), manual.fast.Heal(*column.asked);
    manual.Stop(session);
    manual.Free(session);
    return seen;
}

constexpr size_t kLabelWidth = 28;
constexpr size_t kCellWidth = 8;

// Prints what the calls give, in the header's format, to be read against the manual.
void Print(Manual& manual, const std::vector<std::string>& columns)
{
    const auto cell = [](const std::string& text) {
        return " | " + text + std::string(kCellWidth - std::min(text.size(), kCellWidth), ' ');
    };
    std::string table = "play" + std::string(kLabelWidth - 4, ' ');
    for (const std::string& name : columns)
        table += cell(name);
    for (const auto& [label, arrange] : kRows)
    {
        table += "\n" + label + std::string(kLabelWidth - label.size(), ' ');
        for (const std::string& name : columns)
            table += cell(Make(manual, arrange, kColumns.at(name), false).Text());
    }
    std::cout << table << "\n\n";
}

// ---- How each kind of play ends ----

const cameras::Recording kShort = {At(0), At(4)};
constexpr const char* kP2PDevice = R"({"P2PVer": 3, "V3Playback": true})";
// Long enough for the player to show all that a play holds, and then for the play to end itself.
constexpr auto kSettling = 30s;
constexpr auto kJump = 10ms;
// The jumps, each a millisecond apart, between two end marks of a device that waits for its session to heed
// one.
constexpr int kJumpsPerMark = 20;

// The messages of a play's start, which can come after its end: a download may arrive whole before them.
const std::set<int> kOfTheStart = {QV_MSG_PLAY_PROGRESS, QV_MSG_PLAY_STARTED, QV_MSG_FILE_OPENED,
                                   QV_MSG_PREVIEW_REPORT, QV_MSG_PLAYBACK_REPORT};

// Brings on the end of a play that runs, and returns once it has come.
using Finish = std::function<void(Manual&, int session)>;

struct Ending
{
    Arrange play;
    std::optional<Route> route; // the camera's link that the play holds; none for a local file
    Finish finish;
    cameras::TestCamera Manual::*camera = &Manual::camera; // whose link it holds
};

// Or as long as a play can take to end by itself, when it does not.
const Finish kToTheFinalMark = [](Manual& m, int s) {
    const auto patience = WPX_Clock::now() + kSettling;
    ASSERT_TRUE(JumpUntil(kJump, [&] {
        return m.host.Stream(s).Count(QV_DATA_FINAL_END) > 0 || WPX_Clock::now() >= patience;
    }));
};

const Finish kToTheFileEnd = [](Manual& m, int s) {
    ASSERT_TRUE(JumpUntil(kJump, [&] { return !m.host.Received(QV_MSG_FILE_ENDED, s).empty(); }));
};

// What the session has sent since it began to play, but for the messages of the start.
size_t Told(Manual& m, int s)
{
    return std::ranges::count_if(m.host.All(s),
                                 [](const Message& each) { return !kOfTheStart.contains(each.type); });
}

// A device that has sent all it has of a recording gives an end mark. The session may heed it only once its
// player has shown what it holds, so the mark comes again until the session tells of it, or for as long as a
// play can take to end by itself.
Finish EndMark(int atSecond, Route route = Route::Direct,
               cameras::TestCamera Manual::*device = &Manual::camera)
{
    return [=](Manual& m, int s) {
        if (atSecond > 0)
            ASSERT_TRUE(JumpUntil(kJump, [&] { return ShownSecond(s) >= atSecond; }));
        (m.*device).Silence(route);
        const size_t told = Told(m, s);
        const auto deadline = WPX_Clock::now() + kSettling;
        do
        {
            (m.*device).Inject(route, CORVA_DATA_END);
            for (int jump = 0; jump < kJumpsPerMark; ++jump)
            {
                wpx::JumpClock(kJump);
                std::this_thread::sleep_for(1ms);
            }
        } while (Told(m, s) == told && WPX_Clock::now() < deadline);
    };
}

Arrange DeviceRange(int type, void* window, const cameras::Recording& range, unsigned route = QV_ROUTE_DIRECT,
                    bool fast = false)
{
    return [=](Manual& m, int s) { m.Play(s, window, type, route, fast ? m.fast : m.camera, range); };
}

// A play with a window of the camera that is reached over P2P alone.
Arrange OverP2P(int type, const cameras::Recording& range)
{
    return [=](Manual& m, int s) { m.Play(s, kWindow, type, QV_ROUTE_P2P, m.p2p, range, kP2PDevice); };
}

const std::vector<std::pair<std::string, Ending>> kEnds = {
    {"playback, window", {DeviceRange(QV_PLAY_PLAYBACK, kWindow, kShort), Route::Direct, kToTheFinalMark}},
    {"playback, no window", {DeviceRange(QV_PLAY_PLAYBACK, nullptr, kShort), Route::Direct, kToTheFinalMark}},
    {"download, window", {DeviceRange(QV_PLAY_DOWNLOAD, kWindow, kShort), Route::Direct, kToTheFinalMark}},
    {"download, no window", {DeviceRange(QV_PLAY_DOWNLOAD, nullptr, kShort), Route::Direct, kToTheFinalMark}},
    // Its stream never ends, so the row waits out the patience and then the settling: a minute, six periods
    // of the stream check, which must not take a play whose player decodes nothing for a silent one.
    {"cached playback",
     {[](Manual& m, int s) { m.Cached(s, kShort); }, Route::Direct, kToTheFinalMark, &Manual::fast}},
    {"cloud, window",
     {[](Manual& m, int s) { m.CloudReplay(s, kWindow, kShort); }, Route::Cloud, kToTheFinalMark}},
    {"cloud, no window",
     {[](Manual& m, int s) { m.CloudReplay(s, nullptr, kShort); }, Route::Cloud, kToTheFinalMark}},
    {"file, window", {[](Manual& m, int s) { m.PlayFile(s, kWindow, m.shortClip); }, {}, kToTheFileEnd}},
    {"file, no window", {[](Manual& m, int s) { m.PlayFile(s, nullptr, m.shortClip); }, {}, kToTheFileEnd}},
    {"end mark, window, early", {Device(QV_PLAY_PLAYBACK, kWindow), Route::Direct, EndMark(0)}},
    {"end mark, window, on time",
     {DeviceRange(QV_PLAY_PLAYBACK, kWindow, {At(0), At(6)}), Route::Direct, EndMark(4)}},
    {"end mark, no window", {Device(QV_PLAY_PLAYBACK, nullptr), Route::Direct, EndMark(0)}},
    {"end mark, window, p2p",
     {OverP2P(QV_PLAY_PLAYBACK, kHour), Route::P2P, EndMark(0, Route::P2P, &Manual::p2p), &Manual::p2p}},
};

using LikeARow = std::tuple<std::string, Ending, std::string>;

// A play of the row's kind over the relay, which the manual says ends as the row does, as a playback with a
// window and a P2P download do over P2P.
LikeARow OverTheRelay(int type, void* window, const std::string& row)
{
    return {row + ", relay",
            {DeviceRange(type, window, kShort, QV_ROUTE_RELAY_ONLY), Route::Relay, kToTheFinalMark},
            row};
}

const std::vector<LikeARow> kLikeARow = {
    OverTheRelay(QV_PLAY_PLAYBACK, kWindow, "playback, window"),
    OverTheRelay(QV_PLAY_PLAYBACK, nullptr, "playback, no window"),
    OverTheRelay(QV_PLAY_DOWNLOAD, kWindow, "download, window"),
    OverTheRelay(QV_PLAY_DOWNLOAD, nullptr, "download, no window"),
    {"playback, window, p2p",
     {OverP2P(QV_PLAY_PLAYBACK, kShort), Route::P2P, kToTheFinalMark, &Manual::p2p},
     "playback, window"},
    {"p2p download",
     {OverP2P(QV_PLAY_P2P_DOWNLOAD, kShort), Route::P2P, kToTheFinalMark, &Manual::p2p},
     "download, window"},
};

std::string Joined(const std::vector<std::string>& parts, const std::string& separator = ", ")
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// A message as the table gives it: its type, and then its text: quoted, or the keys of a JSON object.
std::string Token(const Message& message)
{
    if (message.text.empty())
        return std::to_string(message.type);
    const Json::Value json = message.text.starts_with('{') ? message.AsJson() : Json::Value();
    if (!json.isObject())
        return std::to_string(message.type) + " \"" + message.text + "\"";
    return std::to_string(message.type) + " {" + Joined(json.getMemberNames(), ",") + "}";
}

// Once the play has had its time to end by itself: "idle" when it has stopped and closed its link, as a stop
// does, and "held" when it keeps the link open.
std::string StateOf(const Manual& manual, const Ending& ending, bool stopped)
{
    std::string state = stopped ? "idle" : "held";
    if (ending.route && !(manual.*ending.camera).AwaitLinks(*ending.route, stopped ? 0 : 1))
        state += stopped ? ", link open" : ", no link";
    return state;
}

// The play of a row, from its start to its end and a stop of the host's; the cells that it gives.
void End(Manual& manual, const Ending& ending, std::vector<std::string>& cells)
{
    Host& host = manual.host;
    const int session = host.NewSession();
    // The index may have served an earlier row.
    const size_t earlier = host.Received(QV_MSG_PLAY_STOPPED, session).size();
    const auto stops = [&] { return host.Received(QV_MSG_PLAY_STOPPED, session).size() - earlier; };
    const size_t begun = host.All(session).size();
    ending.play(manual, session);
    if (!testing::Test::HasFatalFailure())
        ending.finish(manual, session);
    if (testing::Test::HasFatalFailure())
        return;

    const auto settled = WPX_Clock::now() + kSettling;
    ASSERT_TRUE(JumpUntil(kJump, [&] { return stops() > 0 || WPX_Clock::now() >= settled; }));
    const std::string state = StateOf(manual, ending, stops() > 0);

    const size_t before = stops();
    EXPECT_EQ(QV_Stop_V17(session), 0);
    EXPECT_TRUE(Eventually([&] { return stops() > before; }));
    manual.playing.erase(session);
    std::vector<Message> messages = host.All(session);
    messages.pop_back(); // the host's own stop
    std::vector<std::string> told;
    for (size_t index = begun; index < messages.size(); ++index)
    {
        if (!kOfTheStart.contains(messages[index].type))
            told.push_back(Token(messages[index]));
    }
    std::vector<std::string> marks;
    for (const int mark : {QV_DATA_END, QV_DATA_FINAL_END})
    {
        if (host.Stream(session).Count(mark) > 0)
            marks.push_back(std::to_string(mark));
    }
    manual.Free(session);
    cells = {marks.empty() ? "-" : Joined(marks), told.empty() ? "-" : Joined(told), state};
}

void PrintEnds(Manual& manual)
{
    std::vector<std::pair<std::string, Ending>> plays = kEnds;
    for (const auto& [label, ending, row] : kLikeARow)
        plays.emplace_back(label, ending);
    std::cout << "play" << std::string(kLabelWidth - 4, ' ') << " | Data | Messages | Session\n";
    for (const auto& [label, ending] : plays)
    {
        std::vector<std::string> cells;
        End(manual, ending, cells);
        if (cells.empty())
            return;
        std::cout << label << std::string(kLabelWidth - label.size(), ' ') << " | " << cells[0] << " | "
                  << cells[1] << " | " << cells[2] << std::endl;
    }
    std::cout << "\n";
}

const std::vector<std::string> kEndColumns = {"Data", "Messages", "Session"};

template <typename Rows>
std::vector<std::string> LabelsOf(const Rows& rows)
{
    std::vector<std::string> labels;
    for (const auto& row : rows)
        labels.push_back(std::get<0>(row));
    return labels;
}

// The tables of the manual, in its order: how a play ends, and then those of the calls. Each must have the
// rows of its kind, a cell for each column.
std::vector<Table> ReadManual()
{
    const std::vector<Table> tables = TablesOf(VANTREL_HEADER);
    std::vector<std::vector<std::string>> found;
    for (const Table& table : tables)
    {
        found.push_back(table.columns);
        std::vector<std::string> labels;
        for (const auto& [label, cells] : table.rows)
        {
            labels.push_back(label);
            EXPECT_EQ(cells.size(), table.columns.size()) << "line " << table.line << ", row " << label;
        }
        EXPECT_EQ(labels, table.columns == kEndColumns ? LabelsOf(kEnds) : LabelsOf(kRows))
            << "the rows of the table at line " << table.line;
    }
    std::vector<std::vector<std::string>> known = {kEndColumns};
    known.insert(known.end(), kTables.begin(), kTables.end());
    EXPECT_EQ(found, known) << "the columns of the tables";
    return tables;
}

TEST_F(Manual, TablesHoldCellByCell)
{
    if (std::getenv("VANTREL_PRINT_TABLES") != nullptr)
    {
        for (const std::vector<std::string>& columns : kTables)
            Print(*this, columns);
        return;
    }

    std::vector<Table> tables = ReadManual();
    ASSERT_FALSE(HasFailure());
    std::erase_if(tables, [](const Table& table) { return table.columns == kEndColumns; });
    for (const Table& table : tables)
        for (const auto& [label, cells] : table.rows)
        {
            const auto row = std::find_if(kRows.begin(), kRows.end(),
                                          [&label = label](const auto& each) { return each.first == label; });
            if (row == kRows.end())
                continue;
            for (size_t index = 0; index < cells.size() && index < table.columns.size(); ++index)
            {
                const std::string& name = table.columns[index];
                const Column& column = kColumns.at(name);
                const std::string& cell = cells[index];
                std::string got;
                if (!column.asked && kRefusals.contains(cell))
                    ADD_FAILURE() << "row " << label << ", column " << name << ": no source is asked";
                else
                    EXPECT_TRUE(Holds(
                        cell, [&](bool refused) { return Make(*this, row->second, column, refused); }, got))
                        << "row " << label << ", column " << name << ": expected " << cell << ", got " << got;
                if (HasFatalFailure())
                    return;
            }
        }
}

TEST_F(Manual, EachPlayEndsAsItsTableSays)
{
    if (std::getenv("VANTREL_PRINT_TABLES") != nullptr)
        return PrintEnds(*this);

    const std::vector<Table> tables = ReadManual();
    ASSERT_FALSE(HasFailure());
    const auto table = std::find_if(tables.begin(), tables.end(),
                                    [](const Table& each) { return each.columns == kEndColumns; });
    std::map<std::string, std::vector<std::string>> rows(table->rows.begin(), table->rows.end());

    std::vector<LikeARow> plays;
    for (const auto& [label, ending] : kEnds)
        plays.emplace_back(label, ending, label);
    plays.insert(plays.end(), kLikeARow.begin(), kLikeARow.end());
    for (const auto& [label, ending, row] : plays)
    {
        std::vector<std::string> cells;
        End(*this, ending, cells);
        if (HasFatalFailure())
            return;
        for (size_t index = 0; index < kEndColumns.size(); ++index)
            EXPECT_EQ(cells[index], rows.at(row)[index])
                << "play " << label << ", column " << kEndColumns[index] << ", as the row " << row;
    }
}
} // namespace
