// venue-builder DESCRIPTION.json OUTPUT-FOLDER [--server-dir DIR] [--map-hash HASH]
// venue-builder --generate FLOORS ROOMS-PER-FLOOR SEED OUTPUT-FOLDER [--buildings N] [--server-dir DIR]
//               [--map-hash HASH]
// Writes the map bundle of a venue description (see samples/venue/README.md), or of a large venue generated
// from its size and a seed (QxVenueGenerator; one building unless --buildings); with --server-dir also the venue's
// map-server tree (QxVenueServerWriter), in the folder of the map hash (--map-hash, else the description's). Exit
// status: 0 written, 1 the description or the output is wrong (the message says where, one line per bad entry
// of the description), 2 wrong arguments. What the bundle lacks for routing is warned of on stderr, one line
// each ("venue-builder: warning: ..."), and the bundle is written all the same.

#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueGenerator.h"
#include "QxVenueServerWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: venue-builder DESCRIPTION.json OUTPUT-FOLDER [--server-dir DIR] [--map-hash HASH]\n"
                 "       venue-builder --generate FLOORS ROOMS-PER-FLOOR SEED OUTPUT-FOLDER [--buildings N]\n"
                 "                     [--server-dir DIR] [--map-hash HASH]\n");
    return 2;
}

// Each line of the message on its own line, so that every one says where it comes from.
void report(const char* kind, const std::string& message)
{
    size_t start = 0;
    while (start <= message.size()) {
        const size_t end = std::min(message.find('\n', start), message.size());
        std::fprintf(stderr, "venue-builder: %s: %s\n", kind, message.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// Decimal digits only, within 32 bits.
bool parseNumber(const char* text, uint32_t& out)
{
    if (!*text || std::strlen(text) > 10)
        return false;
    unsigned long long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + unsigned(*c - '0');
    }
    out = uint32_t(value);
    return value <= std::numeric_limits<uint32_t>::max();
}

} // namespace

int main(int argc, char** argv)
{
    // The options follow the positional arguments ("--" names; a lone "-" starts a negative number).
    const char* serverDir = nullptr;
    const char* mapHash = nullptr;
    const char* buildings = nullptr;
    while (argc >= 5 && std::strncmp(argv[argc - 2], "--", 2) == 0) {
        const char** option = std::strcmp(argv[argc - 2], "--server-dir") == 0  ? &serverDir
                              : std::strcmp(argv[argc - 2], "--map-hash") == 0  ? &mapHash
                              : std::strcmp(argv[argc - 2], "--buildings") == 0 ? &buildings
                                                                                : nullptr;
        if (!option || *option)
            return usage();
        *option = argv[argc - 1];
        argc -= 2;
    }
    if (mapHash && !QxVenueDescription::isId(mapHash)) {
        std::fprintf(stderr, "venue-builder: error: --map-hash: letters, digits, '-' and '_' only\n");
        return 2;
    }
    QxVenueDescription venue;
    std::string error;
    const char* folder = nullptr;
    if (argc == 6 && std::strcmp(argv[1], "--generate") == 0) {
        QxVenueGenerator::Parameters parameters;
        if (!parseNumber(argv[2], parameters.mFloors) || !parseNumber(argv[3], parameters.mRoomsPerFloor) ||
            !parseNumber(argv[4], parameters.mSeed)) {
            std::fprintf(stderr,
                         "venue-builder: error: FLOORS must be a number from 1 to %u, ROOMS-PER-FLOOR from 1 to "
                         "%u, SEED from 0 to 4294967295\n",
                         QxVenueGenerator::mscMaxFloors, QxVenueGenerator::mscMaxRoomsPerFloor);
            return 2;
        }
        if (buildings && !parseNumber(buildings, parameters.mBuildings)) {
            std::fprintf(stderr, "venue-builder: error: --buildings must be a number from 1 to %u\n",
                         QxVenueGenerator::mscMaxBuildings);
            return 2;
        }
        if (!QxVenueGenerator::generate(parameters, venue, error)) {
            std::fprintf(stderr, "venue-builder: error: %s\n", error.c_str());
            return 2;
        }
        folder = argv[5];
    } else if (argc == 3 && argv[1][0] != '-' && !buildings) {
        if (!venue.load(argv[1], error)) {
            report("error", error);
            return 1;
        }
        folder = argv[2];
    } else {
        return usage();
    }
    if (mapHash)
        venue.mMap.mHash = mapHash;
    std::vector<std::string> warnings;
    if (!QxVenueBundleWriter::write(venue, folder, error, &warnings) ||
        (serverDir && !QxVenueServerWriter::writeServerTree(venue.mMap, folder, serverDir, error))) {
        report("error", error);
        return 1;
    }
    for (const std::string& warning : warnings)
        report("warning", warning);
    return 0;
}
