#pragma once

#include "core/TimeText.h"

#include <pugixml.hpp>

#include <string>

// Builds the "FileList" document of one page of a search: first its files, then what describes the page.
class CFileListPage
{
public:
    CFileListPage();

    // A time as the document writes it.
    static std::string TimeText(const CalendarTime& time);

    void AddFile(const std::string& name, const std::string& startTime, const std::string& stopTime, int size,
                 int type);
    // The times are those of the request.
    void AddSearch(const std::string& startTime, const std::string& stopTime, bool finished);
    void AddChannel(const std::string& serial, int channel);

    std::string Text() const;

private:
    pugi::xml_document m_document;
    pugi::xml_node m_list;
};
