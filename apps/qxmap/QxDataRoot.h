#pragma once

#include <string>

// Puts the SDK's application support, caches, user defaults and documents (the usage statistics' store) under
// one folder ("support", "caches", "preferences", "documents"), so that a run keeps them apart from the
// user's; an empty root leaves the user's folders.
void useDataRoot(const std::string& root);
