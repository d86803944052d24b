#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

// False, with a log line that says where and QV_ERROR_XML_PARSE, for a text that is not well-formed.
[[nodiscard]] bool ParseXml(std::string_view text, pugi::xml_document& document);

// Empties the document, and gives it the declaration of version 1.0 in UTF-8.
void StartXmlDocument(pugi::xml_document& document);

enum class XmlLayout
{
    Compact,
    Indented
};

std::string WriteXml(const pugi::xml_document& document, XmlLayout layout = XmlLayout::Compact);
