#pragma once

#include <string>

namespace platform {

// The folder holding the running executable, from /proc/self/exe; "" when it cannot be read.
std::string executableDirectory();

// The per-user folder for application data: the override when one is set, else $XDG_DATA_HOME when it is
// an absolute path, else $HOME/.local/share. "" when none of them is known.
std::string applicationSupportDirectory();
// Replaces the folder that applicationSupportDirectory gives (tests point it at a temporary folder); ""
// restores the default.
void setApplicationSupportDirectory(const std::string& path);

// `base` + "/" + `component`, with the separators between them reduced to one: "/a/" and "/b" give
// "/a/b". An empty side gives the other unchanged.
std::string appendPathComponent(const std::string& base, const std::string& component);

} // namespace platform
