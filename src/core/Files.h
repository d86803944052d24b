// Whole files.
#pragma once

#include <wpx.h>

#include <optional>
#include <string>
#include <string_view>

// The bytes of the file; none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The text of a UTF-16 or UTF-8 file, without its byte-order mark and up to its first NUL. Empty when the
// file cannot be read.
std::string ReadFileToString(const std::string& path);

// What a new content must outlive.
enum class Durability
{
    Process, // the write does not wait for the disk
    Machine,
};

// Writes the file beside its place and renames it, so that a reader or a crash finds the old content or the
// new, never a part. False when the old content stays. The folder must exist.
[[nodiscard]] bool ReplaceFileContent(const std::string& path, std::string_view content,
                                      uint32_t attributes = WPX_ATTR_WRITE,
                                      Durability durability = Durability::Machine);

// Creates every level of the folder that is missing. 0, or -1 when one cannot be created.
int MakeDirectories(const std::string& path);

// The folder of the library's own file, without a trailing separator; none when it cannot be found.
std::optional<std::string> GetOwnLibraryFolder();
