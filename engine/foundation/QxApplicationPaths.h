#pragma once

#include <string>

// Where the engine lives in the file system, through the platform layer (platform/): the folder of the
// running program, the engine's own writable folder ("Tolvane" in the per-user application data folder)
// and writable copies of read-only resources kept there. Paths are UTF-8.
namespace Qx {

std::string getApplicationDirectory();
// "" when the platform knows no per-user data folder.
std::string getEngineDirectory();

// Maps a path into the engine folder: a path inside it stays as it is, a path inside the application
// folder keeps its part below that folder, any other path is appended whole. False, with `result`
// untouched, when the mapped path would leave the engine folder ("..") or there is no engine folder.
bool toWritablePath(const std::string& path, std::string& result);

// Makes sure that a writable copy of `source` (an absolute path) exists in the engine folder and is up to
// date, and gives its path in `result`. The copy is made again when the source's modification time or
// size differs from the copy's (a copy keeps its source's modification time). A missing source is an error
// unless `createIfMissing`, which only creates the copy's folder for the caller to create the file.
// Failures (missing source, refused path, a copy, removal, folder creation or permission change that
// failed) answer false and show an alert; a relative source answers false silently, with `result`
// untouched. After a missing source or a failed permission change `result` still names the copy's path.
bool prepareWritableCopy(const std::string& source, bool createIfMissing, std::string& result);

// A modal message with one "OK" button, through the platform's alert sink.
void showAlert(const char* message);
// The application's text for the key, or the key itself.
std::string localize(const std::string& key);

} // namespace Qx

// The platform identification string that the HTTP accessor sends as its user agent. Made by the engine's
// global initialisation (a second call keeps the first string) and released by its shutdown; null when not
// made.
const std::string* qxGetDevKitPlatformPath();
void qxReleaseDevKitPlatformPath();
