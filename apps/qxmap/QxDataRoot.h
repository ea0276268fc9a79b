#pragma once

#include <string>

// Puts the SDK's application support, caches and user defaults under one folder ("support", "caches",
// "preferences"), so that a run keeps them apart from the user's; an empty root leaves the user's folders.
void useDataRoot(const std::string& root);
