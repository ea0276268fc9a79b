#pragma once
// Preferences, application support and caches in a folder of the test's own while the object lives.
#include "support/TempDir.h"

#include "platform/storage/Paths.h"

class AppFolders
{
public:
    AppFolders()
    {
        platform::setApplicationSupportDirectory(mDir.file("support"));
        platform::setPreferencesDirectory(mDir.file("preferences"));
        platform::setCachesDirectory(mDir.file("caches"));
    }
    ~AppFolders()
    {
        platform::setApplicationSupportDirectory("");
        platform::setPreferencesDirectory("");
        platform::setCachesDirectory("");
    }
    AppFolders(const AppFolders&) = delete;
    AppFolders& operator=(const AppFolders&) = delete;

private:
    TempDir mDir;
};
