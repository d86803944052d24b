#pragma once

#include "cameras/Description.h"

#include <wpx.h>

#include <concepts>
#include <deque>
#include <functional>

namespace cameras {
struct Argument
{
    Argument(const char* key, std::string value) : name(key), text(std::move(value)) {}
    Argument(const char* key, const char* value) : name(key), text(value ? value : "") {}
    Argument(const char* key, std::integral auto value) : name(key), text(std::to_string(value)) {}

    const char* name;
    std::string text;
};
using Arguments = std::vector<Argument>;

inline Arguments operator+(Arguments left, const Arguments& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

inline std::string Endpoint(const char* address, int64_t port)
{
    return std::string(address ? address : "") + ':' + std::to_string(port);
}

// Every request passes through here: the latest are remembered, and a test can have one fail. For any thread.
class PLATFORM_API Journal
{
public:
    // 0, or the error that the request is to fail with.
    int Admit(Target target, const Arguments& arguments = {});

    // A negative count never runs out.
    void Fail(Target target, int error, int times);
    void Heal(Target target);
    void SetHook(Target target, std::function<void()> hook);
    void Clear();

    std::vector<Request> Requests(Target target) const;
    int Count(Target target) const;
    std::vector<Route> StreamRoutes() const;

private:
    struct Failure
    {
        int error;
        int times;
    };

    struct Page
    {
        int count = 0;
        std::deque<Request> requests;
        std::deque<Failure> failures;
        std::function<void()> hook;
    };

    mutable WPX_Mutex m_lock;
    std::map<Target, Page> m_pages GUARDED_BY(m_lock);
    std::deque<Route> m_streamRoutes GUARDED_BY(m_lock);
};
} // namespace cameras
