/*
 * Books each request under its target and decides whether it fails. Admit first counts and stores
 * the request, then uses up one queued failure, and runs the hook last. One lock covers the pages
 * and the stream routes, but is not held during the hook.
 */
#include "cameras/Journal.h"

namespace cameras {
namespace {
constexpr size_t kKeptRequests = 256;

template <class T>
void Keep(std::deque<T>& kept, T value)
{
    kept.push_back(std::move(value));
    if (kept.size() > kKeptRequests)
        kept.pop_front();
}
} // namespace

int Journal::Admit(Target target, const Arguments& arguments)
{
    Request request{target};
    for (const Argument& argument : arguments)
        request.arguments[argument.name] = argument.text;

    WPX_Guard guard(&m_lock);
    Page& page = m_pages[target];
    // Goes on counting when old requests are dropped, so it can exceed the 256 that are kept.
    ++page.count;
    Keep(page.requests, std::move(request));
    const Route* route = std::get_if<Route>(&target);
    if (route && *route != Route::Talk && *route != Route::Cover)
        Keep(m_streamRoutes, *route);

    int error = 0;
    if (!page.failures.empty())
    {
        Failure& failure = page.failures.front();
        error = failure.error;
        // With times 2, the first request leaves 1 and the second removes the entry. A negative
        // count stays in front and holds back later failures until Heal.
        if (failure.times > 0 && --failure.times == 0)
            page.failures.pop_front();
    }
    const auto hook = page.hook;
    // The hook may block or call the journal. `page` must not be used from here on, since Clear
    // may destroy it.
    guard.Release();

    if (hook)
        hook();
    return error;
}

void Journal::Fail(Target target, int error, int times)
{
    WPX_Guard guard(&m_lock);
    // An entry with 0 would never run out, as Admit counts down only from above 0.
    if (times != 0)
        m_pages[target].failures.push_back({error, times});
}

void Journal::Heal(Target target)
{
    WPX_Guard guard(&m_lock);
    m_pages[target].failures.clear();
}

void Journal::SetHook(Target target, std::function<void()> hook)
{
    WPX_Guard guard(&m_lock);
    m_pages[target].hook = std::move(hook);
}

void Journal::Clear()
{
    WPX_Guard guard(&m_lock);
    m_pages.clear();
    m_streamRoutes.clear();
}

std::vector<Request> Journal::Requests(Target target) const
{
    WPX_Guard guard(&m_lock);
    const auto page = m_pages.find(target);
    if (page == m_pages.end())
        return {};
    return {page->second.requests.begin(), page->second.requests.end()};
}

int Journal::Count(Target target) const
{
    WPX_Guard guard(&m_lock);
    const auto page = m_pages.find(target);
    return page == m_pages.end() ? 0 : page->second.count;
}

std::vector<Route> Journal::StreamRoutes() const
{
    WPX_Guard guard(&m_lock);
    return {m_streamRoutes.begin(), m_streamRoutes.end()};
}
} // namespace cameras
