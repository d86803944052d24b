// The pieces of the input are the chunks that a device sends over a cover link. An empty one loses the relay.
#include "play/CoverLink.h"
#include "support/Folders.h"
#include "support/Target.h"
#include "units/CorvaUnitMgr.h"
#include "units/LibPaths.h"

namespace {
constexpr int kLink = 1;
CorvaDataCallback g_onData = nullptr;
void* g_user = nullptr;

// Opens nothing: it keeps the callback and its user pointer, so that the fuzzer can play the
// device.
int BuildDataLink(const CorvaDataLinkParam*, CorvaLinkCallback, CorvaDataCallback onData, void* user)
{
    g_onData = onData;
    g_user = user;
    return kLink;
}

void OnCover(int, void* uncovered, int, const unsigned char* data, unsigned length)
{
    Touch({data, length});
    size_t& left = *static_cast<size_t*>(uncovered);
    // Checked before the subtraction, which would wrap around. After pieces of 10 and 5 bytes, a
    // cover of 12 leaves 3, and one of 4 then fails.
    Require(length <= left, "covers are made of bytes that came");
    left -= length;
}
} // namespace

void SetUp()
{
    InitLibPaths(LibFolder().c_str());
    CCorvaUnitMgr& client = CCorvaUnitMgr::GetInstance();
    Require(client.LoadCorvaUnitLib(GetCorvaLibPath().c_str()), "the cloud access client loads");
    client.GetCorvaAPI().Corva_BuildDataLink.Set(&BuildDataLink);
}

void Fuzz(const std::string& input)
{
    // Declared first, so that it outlives the host and the link that report into it.
    size_t uncovered = 0;
    CHostCallbacks host(0);
    host.SetData(nullptr, &OnCover, &uncovered);
    const auto link = CCoverLink::Open({}, 0, host);
    Require(link != nullptr, "the link opens");

    for (const std::string_view piece : Pieces(input))
    {
        // A block of its own, so that a read past the end of the piece does not land in the next
        // one.
        const std::vector<uint8_t> chunk(piece.begin(), piece.end());
        // Counted before the call, because covers may come during it.
        uncovered += chunk.size();
        g_onData(kLink, g_user, chunk.empty() ? CORVA_DATA_LINK_LOST : CORVA_DATA_STREAM, chunk.data(),
                 chunk.size());
    }
}
