// Writing a file whole or not at all: the text goes to a temporary file in the target's
// folder, which is then renamed over the target, so a full disk or a crash never leaves half
// a file behind and an existing file is replaced in one step.
#pragma once

#include <string>

// Writes content to path (UTF-8). Returns an empty text on success; otherwise the reason,
// naming the file, and nothing is left behind (the temporary file is removed, the target is
// as it was).
std::string WriteFileReplacing(const std::string& path, const std::string& content);
