#pragma once

#include <string>

namespace platform {

// The folder holding the running executable, from /proc/self/exe; "" when it cannot be read.
std::string executableDirectory();

// The folders below are not made by these calls; none of them is changed while a reading is taken (each
// override is read under a lock). Any thread.

// The per-user folder for application data: the override when one is set, else $XDG_DATA_HOME when it is
// an absolute path, else $HOME/.local/share. "" when none of them is known.
std::string applicationSupportDirectory();
// Replaces the folder that applicationSupportDirectory gives (tests point it at a temporary folder); ""
// restores the default.
void setApplicationSupportDirectory(const std::string& path);

// The per-user folder for data that can be made again (downloads, unpacked copies): the override when one
// is set, else $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache. "" when none is known.
std::string cachesDirectory();
// "" restores the default.
void setCachesDirectory(const std::string& path);

// The per-user folder for the user's own documents: the override when one is set, else $HOME/Documents.
// "" when none is known.
std::string documentsDirectory();
// "" restores the default.
void setDocumentsDirectory(const std::string& path);

// The per-user folder for settings (the user defaults live there): the override when one is set, else
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config. "" when none is known.
std::string preferencesDirectory();
// "" restores the default.
void setPreferencesDirectory(const std::string& path);

// The running executable's file name ("qxmap"), from /proc/self/exe; "" when it cannot be read.
std::string executableName();

// `base` + "/" + `component`, with the separators between them reduced to one: "/a/" and "/b" give
// "/a/b". An empty side gives the other unchanged.
std::string appendPathComponent(const std::string& base, const std::string& component);

} // namespace platform
