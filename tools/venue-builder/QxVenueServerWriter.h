#pragma once

#include "QxVenueDescription.h"

#include <string>

// What a map server and the SDK's bundle strategies read of a venue's map:
// - "descriptor.json", in every bundle and beside the bundle's archive on the server: {"version": "1",
//   "maps": [{"name", "sdk_type", "sdk_version", "sdk_min_version", "timestamp", "secret_code", "zip_file",
//   "customData_hash": ""}]}, one map with the description's map entry (QxVenueDescription::MapInfo) and the
//   SDK type word and data versions the SDK accepts;
// - a map-server tree: "<server dir>/<hash>/descriptor.json" and "<server dir>/<hash>/<zip file>", the zip
//   archive (minizip, deflated) holding the bundle folder as written, its entries "<bundle folder
//   name>/<path in the folder>" in sorted order with a fixed date, so the same bundle gives the same bytes.
class QxVenueServerWriter
{
public:
    static constexpr const char* mscDescriptorFile = "descriptor.json";
    static constexpr const char* mscSdkType = "qxmap";
    // The data version the bundle is written for, and the oldest SDK data version that reads it.
    static constexpr const char* mscSdkVersion = "2.4.0";
    static constexpr const char* mscSdkMinVersion = "2.1.3";
    // The "version" of the descriptor file itself; readers keep it uninterpreted.
    static constexpr const char* mscDescriptorVersion = "1";

    // "<hash>-<timestamp>.zip": a newer copy of the map gets an archive of its own name.
    static std::string makeZipFileName(const QxVenueDescription::MapInfo& map);
    // The descriptor file's text, pretty-printed, ending in a newline.
    static std::string makeDescriptor(const QxVenueDescription::MapInfo& map);

    // Writes "descriptor.json" into the bundle folder. False with a message when it cannot be written.
    static bool writeDescriptor(const QxVenueDescription::MapInfo& map, const std::string& bundleFolder,
                                std::string& error);
    // Archives the bundle folder (written before, descriptor included) into the map's folder of the server
    // tree and writes the descriptor beside it, last: a tree with its descriptor is whole. Each file is
    // written under a temporary name and renamed. False with a message when a file cannot be read or written.
    static bool writeServerTree(const QxVenueDescription::MapInfo& map, const std::string& bundleFolder,
                                const std::string& serverDir, std::string& error);
};
