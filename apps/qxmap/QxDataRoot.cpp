/*
 * Redirects four platform directories to subfolders of one root: with "run1", the caches go to
 * "caches" under "run1".
 */
#include "QxDataRoot.h"

#include "platform/storage/Paths.h"

void useDataRoot(const std::string& root)
{
    if (root.empty())
        return;
    platform::setApplicationSupportDirectory(platform::appendPathComponent(root, "support"));
    platform::setCachesDirectory(platform::appendPathComponent(root, "caches"));
    platform::setPreferencesDirectory(platform::appendPathComponent(root, "preferences"));
    platform::setDocumentsDirectory(platform::appendPathComponent(root, "documents"));
}
