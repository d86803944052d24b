#include "core/TextScanner.h"

#include <algorithm>
#include <charconv>

CTextScanner& CTextScanner::Literal(std::string_view expected)
{
    m_matched = m_matched && m_rest.starts_with(expected);
    if (m_matched)
        m_rest.remove_prefix(expected.size());
    return *this;
}

CTextScanner& CTextScanner::Text(std::string& field, size_t longest, char separator)
{
    return TakeUpTo(m_rest.find(separator), field, longest).Literal({&separator, 1});
}

CTextScanner& CTextScanner::Word(std::string& field, size_t longest)
{
    return TakeUpTo(m_rest.find_first_of(" \t\r\n"), field, longest);
}

CTextScanner& CTextScanner::Number(int32_t& field, std::string_view separator)
{
    if (!m_matched)
        return *this;
    const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), field);
    m_matched = error == std::errc();
    m_rest.remove_prefix(end - m_rest.data());
    return Literal(separator);
}

CTextScanner& CTextScanner::TakeUpTo(size_t end, std::string& field, size_t longest)
{
    const size_t length = std::min(end, m_rest.size());
    m_matched = m_matched && length > 0 && length <= longest;
    if (m_matched)
    {
        field = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
    }
    return *this;
}
