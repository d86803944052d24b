// Where each sibling library is looked for.
#pragma once

#include <string>

// Puts every library into the folder, or, when that is null or empty, beside the library's own file. When
// that is unknown too, the paths are the bare file names and the system searches for them. A path that is
// too long becomes empty, so that its library does not load.
void InitLibPaths(const char* folder);

// Each logs the path that it returns.
std::string GetRendixLibPath();
std::string GetMuxoraLibPath();
std::string GetNatprobeLibPath();
std::string GetCorvaLibPath();
std::string GetGetHDSignLibPath();
std::string GetVocraLibPath();
std::string GetAnalyzeClientLibPath();
std::string GetMergixLibPath();
std::string GetWQVtduClientLibByVtduPath();
