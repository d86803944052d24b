#pragma once

#include <memory>
#include <string>

// The right to write one path, which one holder in the process has at a time. Any thread may use it.
class CPathClaim
{
public:
    // Null while another holds it.
    static std::unique_ptr<CPathClaim> Take(const std::string& path);

    CPathClaim(const CPathClaim&) = delete;
    CPathClaim& operator=(const CPathClaim&) = delete;
    ~CPathClaim();

private:
    explicit CPathClaim(std::string path) : m_path(std::move(path)) {}

    const std::string m_path;
};
