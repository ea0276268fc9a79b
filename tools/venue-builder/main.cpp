// venue-builder DESCRIPTION.json OUTPUT-FOLDER
// Writes the map bundle of a venue description (see samples/venue/README.md). Exit status: 0 written,
// 1 the description or the output is wrong (the message says where), 2 wrong arguments.

#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: venue-builder DESCRIPTION.json OUTPUT-FOLDER\n");
        return 2;
    }
    QxVenueDescription venue;
    std::string error;
    if (!venue.load(argv[1], error) || !QxVenueBundleWriter::write(venue, argv[2], error)) {
        std::fprintf(stderr, "venue-builder: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
