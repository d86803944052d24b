#include "record/PathClaim.h"

#include <wpx.h>

#include <set>

namespace {
struct ClaimedPaths
{
    WPX_Mutex lock;
    std::set<std::string> paths GUARDED_BY(lock);
};
} // namespace

std::unique_ptr<CPathClaim> CPathClaim::Take(const std::string& path)
{
    auto& claimed = WPX_Immortal<ClaimedPaths>();
    WPX_Guard guard(&claimed.lock);
    if (claimed.paths.contains(path))
        return nullptr;
    std::unique_ptr<CPathClaim> claim(new CPathClaim(path));
    claimed.paths.insert(path);
    return claim;
}

CPathClaim::~CPathClaim()
{
    auto& claimed = WPX_Immortal<ClaimedPaths>();
    WPX_Guard guard(&claimed.lock);
    claimed.paths.erase(m_path);
}
