// The XML documents that an older device gives over HTTP. Each function waits for the device, and returns 0,
// QV_LAN_CREDENTIALS_REFUSED, or -1 with the last error set.
#pragma once

#include <vantrel/vantrel.h>

#include <pugixml.hpp>

#include <chrono>
#include <string>

// Fetches the document, and gives the element at the end of a path such as "DeviceInfo/serialNumber".
int QueryPsiaElement(const std::string& url, const std::string& auth, std::chrono::milliseconds timeout,
                     const char* path, pugi::xml_document& document, pugi::xml_node& element);

std::string DeviceInfoUrl(const std::string& address, int httpPort);

// The device's serial number, from the document at DeviceInfoUrl.
int GetDevInfo(const std::string& url, const std::string& auth, std::chrono::milliseconds timeout,
               std::string& serialNumber);
