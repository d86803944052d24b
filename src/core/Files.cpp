#include "core/Files.h"

#include "core/Text.h"

#include <system.h>

#include <cstring>

namespace {
constexpr size_t kReadChunk = 0x10000;
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view WithoutMark(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(bytes.starts_with(mark) ? mark.size() : 0);
}

std::string FromUtf16(std::string_view bytes)
{
    std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
    memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
    return WideCharToMultiByte(CodePage::System, wide);
}
} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    WPX_File file = WPX_File::OpenToRead(path);
    if (!file)
        return std::nullopt;

    std::string bytes;
    for (size_t count = kReadChunk; count == kReadChunk;)
    {
        const size_t start = bytes.size();
        bytes.resize(start + kReadChunk);
        if (!file.Read(&bytes[start], kReadChunk, count))
            return std::nullopt;
        bytes.resize(start + count);
    }
    return bytes;
}

std::string ReadFileToString(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path).value_or("");
    const std::string text = IsTextUnicode(bytes) ? FromUtf16(WithoutMark(bytes, kUtf16Mark))
                                                  : std::string(WithoutMark(bytes, kUtf8Mark));
    return text.substr(0, text.find('\0'));
}

bool ReplaceFileContent(const std::string& path, std::string_view content, uint32_t attributes,
                        Durability durability)
{
    // Named after the thread, since several processes may save the same file.
    const std::string beside = FormatText("%s.%u.new", path.c_str(), GetCurrentThreadId());
    WPX_File file = WPX_File::Create(beside, attributes);
    if (!file)
        return false;
    if (file.Write(content.data(), content.size()) && (durability == Durability::Process || file.Flush()) &&
        file.Close() && WPX_RenameFile(beside.c_str(), path.c_str()) == 0)
        return true;
    file.Close();
    WPX_DeleteFile(beside.c_str());
    return false;
}

int MakeDirectories(const std::string& path)
{
    for (size_t end = 0; end < path.size();)
    {
        end = std::min(path.find_first_of("\\/", end + 1), path.size());
        const std::string level = path.substr(0, end);
        if (WPX_AccessFile(level.c_str()) != 0 && WPX_CreateDirectory(level.c_str()) != 0)
            return -1;
    }
    return 0;
}

std::optional<std::string> GetOwnLibraryFolder()
{
    void* const module = GetModuleHandleA("Vantrel.dll");
    const std::optional<std::string> file = module ? GetModuleFileNameA(module) : std::nullopt;
    const size_t separator = file ? file->find_last_of("\\/") : std::string::npos;
    if (separator == std::string::npos)
        return std::nullopt;
    return file->substr(0, separator);
}
