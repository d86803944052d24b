#include "devconfig/KestraMessage.h"

#include "core/LastError.h"
#include "core/SequenceCounter.h"
#include "core/Text.h"
#include "core/Xml.h"

namespace {
enum DiskState
{
    kNormal = 0,
    kMediumError = 1,
    kUnformatted = 2,
    kFormatting = 3
};

struct Parameter
{
    const char* name;
    std::string value;
};

std::string BuildRequest(const char* command, std::initializer_list<Parameter> parameters)
{
    pugi::xml_document document;
    StartXmlDocument(document);
    pugi::xml_node root = document.append_child("TRVSPMessage");
    root.append_child("Version").text() = "0.1";
    root.append_child("Sequence").text() = CSequenceCounter::GetInstance().Next();
    root.append_child("CommandType").text() = "REQUEST";
    root.append_child("Command").text() = command;
    pugi::xml_node list = root.append_child("Params");
    for (const Parameter& parameter : parameters)
        list.append_child(parameter.name).text() = parameter.value.c_str();
    return WriteXml(document);
}

// None, with the last error set, when the element is missing or has no text.
std::optional<int> NumberIn(pugi::xml_node element)
{
    if (!IsEmpty(element.child_value()))
        return LeadingInteger(element.child_value());
    SetSDKLastError(QV_ERROR_XML_CONTENT);
    return std::nullopt;
}

int Fault(KestraDiskResult result, int error)
{
    SetSDKLastError(error);
    return result;
}

int ReadFormatRate(pugi::xml_node status)
{
    const std::optional<int> rate = NumberIn(status.child("FormatRate"));
    return rate && *rate >= 0 && *rate <= KESTRA_FORMAT_COMPLETE ? *rate : KESTRA_DISK_UNKNOWN;
}
} // namespace

std::string DefenceCommand(const char* type, unsigned status)
{
    return BuildRequest("ENABLEDEFENSE", {{"Type", type}, {"Status", std::to_string(status)}});
}

std::string FormatCommand(int diskNumber)
{
    return BuildRequest("FORMATDISK", {{"DiskNum", std::to_string(diskNumber)}});
}

std::string DiskStatusQuery()
{
    return BuildRequest("QUERYSTATUSNOTIFY", {{"StatusType", "DiskStatus"}});
}

int ReadDiskStatus(std::string_view reply, int diskNumber)
{
    pugi::xml_document document;
    if (!ParseXml(reply, document))
        return KESTRA_DISK_UNKNOWN;
    const pugi::xml_node status = document.document_element().child("Params").child("DiskStatus");
    const std::optional<int> count = NumberIn(status.child("DiskNum"));
    if (!count)
        return KESTRA_DISK_UNKNOWN;
    if (*count == 0)
        return Fault(KESTRA_DISK_MISSING, QV_ERROR_NO_DISK);
    const int disk = std::max(diskNumber, 1);
    if (disk > *count)
        return KESTRA_FORMAT_COMPLETE;

    const std::optional<int> state = NumberIn(status.child(FormatText("Disk%d", disk).c_str()));
    if (!state)
        return KESTRA_DISK_UNKNOWN;
    switch (*state)
    {
    case kNormal:
        return KESTRA_DISK_NORMAL;
    case kMediumError:
        return Fault(KESTRA_DISK_MEDIUM_ERROR, QV_ERROR_DISK_MEDIUM);
    case kUnformatted:
        return Fault(KESTRA_DISK_UNFORMATTED, QV_ERROR_DISK_UNFORMATTED);
    case kFormatting:
        return ReadFormatRate(status);
    default:
        return Fault(KESTRA_DISK_ABNORMAL, QV_ERROR_DISK_ABNORMAL);
    }
}
