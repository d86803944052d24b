#include "params/XmlServerInfo.h"

#include "core/Address.h"
#include "core/LastError.h"
#include "core/Text.h"
#include "core/Xml.h"

#include <vantrel/errors.h>

int ParseXmlServerLists(const char* xml, XmlServerLists& servers)
{
    if (!xml)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    pugi::xml_document document;
    if (!ParseXml(xml, document))
        return -1;
    const pugi::xml_node root = document.child("ServerInfo");
    if (!root)
        return Fail(QV_ERROR_XML_CONTENT);

    servers = {};
    for (const pugi::xml_node server : root.children("Server"))
    {
        const std::string_view type = server.attribute("type").value();
        if (type != "STUN" && type != "VTDU")
            continue;

        std::string address = GetIpAddress(server.attribute("domain").value());
        if (address.empty())
            address = GetIpAddress(server.attribute("ip").value());
        auto& list = type == "STUN" ? servers.stun : servers.relay;
        list.push_back({std::move(address), LeadingInteger(server.attribute("port").value())});
    }
    return 0;
}
