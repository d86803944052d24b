#include "devconfig/PsiaQuery.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MaskedUrl.h"
#include "core/Text.h"
#include "core/Xml.h"
#include "devconfig/DevRemoteCfg.h"

int QueryPsiaElement(const std::string& url, const std::string& auth, std::chrono::milliseconds timeout,
                     const char* path, pugi::xml_document& document, pugi::xml_node& element)
{
    std::vector<char> answer(CDevRemoteCfg::kAnswerSize);
    const int result = CDevRemoteCfg(timeout).GetConfigInfo(url.c_str(), auth.c_str(), answer);
    if (result < 0)
    {
        LOG_ERROR("Get PSIA %s failed. url:%s", path, MaskedUrl(url).c_str());
        return -1;
    }
    if (result == QV_ERROR_PASSWORD_REFUSED)
    {
        LOG_ERROR("PSIA device password is wrong. url:%s", MaskedUrl(url).c_str());
        return QV_LAN_CREDENTIALS_REFUSED;
    }

    if (!ParseXml(FieldText(answer), document))
        return -1;
    element = document.first_element_by_path(path);
    return element ? 0 : Fail(QV_ERROR_XML_CONTENT);
}

std::string DeviceInfoUrl(const std::string& address, int httpPort)
{
    return FormatText("http://%s:%d/PSIA/System/deviceInfo", address.c_str(), httpPort);
}

int GetDevInfo(const std::string& url, const std::string& auth, std::chrono::milliseconds timeout,
               std::string& serialNumber)
{
    pugi::xml_document document;
    pugi::xml_node element;
    const int result = QueryPsiaElement(url, auth, timeout, "DeviceInfo/serialNumber", document, element);
    serialNumber = element.child_value();
    return result;
}
