#pragma once
#include <string>

// Whether an unpacked bundle can be shown before it replaces a copy that can: its descriptor.json holds a
// valid descriptor, its qx_config.xml parses, and the map database the configuration names (when it names
// one) opens and passes the database's integrity check. Reads only; any thread.
class ZQRBundleCheck
{
public:
    // False with why in `reason` ("its qx_config.xml ...").
    static bool check(const std::string& folder, std::string& reason);
};
