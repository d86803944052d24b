#include "core/Xml.h"

#include "core/LastError.h"
#include "core/Log.h"

#include <vantrel/errors.h>

#include <algorithm>
#include <sstream>

bool ParseXml(std::string_view text, pugi::xml_document& document)
{
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (result)
        return true;

    const std::string_view before = text.substr(0, result.offset);
    const size_t lineStart = before.rfind('\n') + 1; // 0 on the first line
    LOG_ERROR("Parse xml failed! Error:%d, line:%d, column:%d", result.status,
              static_cast<int>(std::ranges::count(before, '\n') + 1),
              static_cast<int>(before.size() - lineStart + 1));
    SetSDKLastError(QV_ERROR_XML_PARSE);
    return false;
}

void StartXmlDocument(pugi::xml_document& document)
{
    document.reset();
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
}

std::string WriteXml(const pugi::xml_document& document, XmlLayout layout)
{
    const unsigned format = layout == XmlLayout::Compact ? pugi::format_raw : pugi::format_indent;
    std::ostringstream text;
    document.save(text, "\t", format | pugi::format_no_declaration);
    return text.str();
}
