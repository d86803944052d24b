#pragma once

struct P2PV3KeyConfig;

// Fills the record from the member "secret" of the host's document; what that lacks becomes 0. Returns 0, or
// -1 with QV_ERROR_XML_PARSE, which is this document's code although it is JSON.
int ParserJsonP2PV3Config(const char* json, P2PV3KeyConfig& config);
