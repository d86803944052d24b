// What a fuzz target defines, and what every target may use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The target's own. SetUp runs once, in a private home; an exception that leaves either is a fault.
void SetUp();
void Fuzz(const std::string& input);

// libFuzzer's names for the two.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// An input that stands for several events has a "|" at the start of a line between them.
std::vector<std::string_view> Pieces(std::string_view input);

// Reads every byte, as a host would, so that a sanitizer sees whether they are all there.
void Touch(std::span<const uint8_t> bytes);

// Ends the process, as a fault, unless the promise holds.
void Require(bool holds, const char* promise);
