// The folders and files of a test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The folder of the built library and its stand-ins.
std::filesystem::path LibFolder();

// This test program's private home, and the log in it.
std::filesystem::path HomeFolder();
std::filesystem::path LogFilePath();

// A new empty folder, which goes away with the home.
std::filesystem::path MakeTempFolder();

// Empty when the file cannot be read.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);
