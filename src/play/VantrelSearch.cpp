// The session's record search. Each start replaces the last one.
#include "play/Vantrel.h"

#include "record/SearchRecordFileSession.h"
#include "record/SearchRecordFileSession_V17.h"

template <class Search, class Start>
int CVantrel::ReplaceRecSearch(Start start)
{
    WPX_Guard guard(&m_SearchLock);
    m_pRecSearch.reset();
    auto search = std::make_unique<Search>(m_iPlayID);
    const int result = start(*search);
    m_pRecSearch = std::move(search);
    return result < 0 ? result : m_iPlayID;
}

int CVantrel::StartRecSearch(const char* url, const char* text)
{
    return ReplaceRecSearch<CSearchRecordFileSession>(
        [&](auto& search) { return search.StartSearch(url, text); });
}

int CVantrel::StartRecSearch_V17(const char* clientId, unsigned searchType, const char* deviceJson,
                                 const char* serverJson, const char* startTime, const char* stopTime)
{
    return ReplaceRecSearch<CSearchRecordFileSession_V17>([&](auto& search) {
        return search.StartSearch_V17(clientId, static_cast<int>(searchType), deviceJson, serverJson,
                                      startTime, stopTime);
    });
}

int CVantrel::StopRecSearch()
{
    WPX_Guard guard(&m_SearchLock);
    if (!m_pRecSearch)
        return 0;
    m_pRecSearch->StopSearch();
    return 1;
}

void CVantrel::ReleaseRecSearch()
{
    WPX_Guard guard(&m_SearchLock);
    m_pRecSearch.reset();
}
