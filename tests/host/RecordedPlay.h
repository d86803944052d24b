// What the tests of recorded video share.
#pragma once

#include "host/Host.h"
#include "support/Waiting.h"

// The time text of that second after ten o'clock, on the day of the tests' recordings.
inline std::string At(int second)
{
    char text[32];
    snprintf(text, sizeof(text), "20240105T%02d%02d%02dZ", 10 + second / 3600, second / 60 % 60, second % 60);
    return text;
}

// The time on the screen, counted as by At; -1 while there is none.
inline int ShownSecond(int session)
{
    int time[6];
    return QV_GetOSDTime(session, time) == 0 ? (time[3] - 10) * 3600 + time[4] * 60 + time[5] : -1;
}

// True once the screen shows a time in the half minute from that second on.
[[nodiscard]] inline bool Reaches(int session, int second)
{
    return Eventually([&] {
        const int shown = ShownSecond(session);
        return shown >= second && shown < second + 30;
    });
}

// Whether the play covers twelve seconds of video when the clock has moved by little more than three.
[[nodiscard]] inline bool RunsFourTimesAsFast(int session)
{
    const auto start = WPX_Clock::now();
    const int from = QV_GetPlayedTime(session);
    return Eventually([&] { return QV_GetPlayedTime(session) > from; }) && (wpx::JumpClock(3s), true) &&
           Eventually([&] { return QV_GetPlayedTime(session) >= from + 12'000; }) &&
           WPX_Clock::now() - start < 11s;
}

// Counts the pictures that a session draws. It has to outlive the play.
class PictureCount
{
public:
    void Watch(int session)
    {
        QV_RigisterDrawFun(
            session, [](int, void*, void* count) { ++*static_cast<std::atomic<int>*>(count); }, &m_count);
    }
    int Value() const { return m_count; }

private:
    std::atomic<int> m_count = 0;
};
