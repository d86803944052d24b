#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads the fields of a text from left to right. A step that does not match fails the scanner, which then
// reads nothing more; so does a field that is too long, since none is ever cut. What follows the last step is
// ignored. The text must outlive the scanner.
class CTextScanner
{
public:
    explicit CTextScanner(std::string_view text) : m_rest(text) {}

    bool Matched() const { return m_matched; }

    CTextScanner& Literal(std::string_view expected);
    // At least one character, and then the separator.
    CTextScanner& Text(std::string& field, size_t longest, char separator);
    // At least one character, up to white space or the end.
    CTextScanner& Word(std::string& field, size_t longest);
    // A decimal number, and then the separator.
    CTextScanner& Number(int32_t& field, std::string_view separator = {});

private:
    CTextScanner& TakeUpTo(size_t end, std::string& field, size_t longest);

    std::string_view m_rest;
    bool m_matched = true;
};
