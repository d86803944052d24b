#include "record/FileListPage.h"

#include "core/Text.h"
#include "core/Xml.h"

namespace {
void AddElement(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}
} // namespace

CFileListPage::CFileListPage()
{
    StartXmlDocument(m_document);
    m_list = m_document.append_child("FileList");
}

std::string CFileListPage::TimeText(const CalendarTime& time)
{
    return FormatText("%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month, time.day, time.hour,
                      time.minute, time.second);
}

void CFileListPage::AddFile(const std::string& name, const std::string& startTime,
                            const std::string& stopTime, int size, int type)
{
    const pugi::xml_node file = m_list.append_child("File");
    AddElement(file, "FileName", name);
    AddElement(file, "StartTime", startTime);
    AddElement(file, "StopTime", stopTime);
    AddElement(file, "FileSize", std::to_string(size));
    AddElement(file, "FileType", std::to_string(type));
}

void CFileListPage::AddSearch(const std::string& startTime, const std::string& stopTime, bool finished)
{
    AddElement(m_list, "SearchTime", startTime + "-" + stopTime);
    AddElement(m_list, "BeFinish", finished ? "1" : "0");
}

void CFileListPage::AddChannel(const std::string& serial, int channel)
{
    AddElement(m_list, "Serial", serial);
    AddElement(m_list, "Channel", std::to_string(channel));
}

std::string CFileListPage::Text() const
{
    return WriteXml(m_document);
}
