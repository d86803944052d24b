#pragma once

#include "stress/Tally.h"

#include <filesystem>

// Starts the library, sets several threads and its own callbacks on it for a second or two while the network
// fails, and finishes it with everything still running. The folder has been through Scene::Prepare.
void RunRound(const std::filesystem::path& folder, Tally& tally);
