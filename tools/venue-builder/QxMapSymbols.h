#pragma once

#include "QxVenueDescription.h"

#include <string>
#include <vector>

// The icons of categories: SVG map symbols (those of openstreetmap-carto-common, named by their path under
// its symbols folder without ".svg", e.g. "amenity/cafe") drawn white on a round badge of the category's
// colour, by librsvg and cairo (their headers stay inside the source). The same symbol and colour always
// give the same bytes.
class QxMapSymbols
{
public:
    static constexpr unsigned mscIconSize = 32;

    // A category's symbol by its id, from a small table of the trades and services of a shopping centre.
    struct Entry
    {
        const char* mCategory;
        const char* mSymbol;
        QxVenueDescription::Colour mColour;
    };

    // The symbols folder the build found.
    static std::string getFolder();
    // Lower-case letters, digits and '_' in two parts joined by one '/': a symbol's path, never outside the
    // symbols folder.
    static bool isSymbolName(const std::string& name);
    // Null when the table has no symbol for the category.
    static const Entry* findCategorySymbol(const std::string& categoryId);
    // A PNG file of mscIconSize pixels square, the symbol scaled into the badge; empty with a message when
    // the symbol cannot be read or drawn.
    // A PNG file of mscLogoWidth x mscLogoHeight pixels: the text, white on a rounded badge of the colour.
    static constexpr unsigned mscLogoWidth = 256;
    static constexpr unsigned mscLogoHeight = 64;
    static std::vector<unsigned char> drawLogo(const std::string& text, const QxVenueDescription::Colour& colour,
                                               std::string& error);
    static std::vector<unsigned char> drawIcon(const std::string& folder, const std::string& symbol,
                                               const QxVenueDescription::Colour& colour, std::string& error);
};
