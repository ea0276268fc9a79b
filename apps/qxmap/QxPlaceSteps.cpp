#include "QxPlaceSteps.h"

#include "framework/ZQRMapView.h"
#include "platform/drawing/Color.h"

#include <optional>

namespace {

// "#RRGGBB" or "#RRGGBBAA", hexadecimal digits in either case; none for anything else.
std::optional<platform::Color> readHexColor(const std::string& text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    double components[4] = {1.0, 1.0, 1.0, 1.0};
    for (size_t i = 1, component = 0; i < text.size(); i += 2, ++component) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        components[component] = (high * 16 + low) / 255.0;
    }
    return platform::Color{components[0], components[1], components[2], components[3]};
}

} // namespace

bool QxPlaceSteps::isColorStep(const std::string& name)
{
    return name == "color" || name == "reset-color";
}

std::string QxPlaceSteps::checkColor(const std::string& name, const std::vector<std::string>& a)
{
    if (a[0].empty())
        return name + " needs a place";
    if (name == "color" && !readHexColor(a[1]))
        return "color takes #RRGGBB or #RRGGBBAA, not '" + a[1] + "'";
    return {};
}

std::string QxPlaceSteps::runColor(ZQRMapView& view, const std::string& name, const std::vector<std::string>& a)
{
    const bool done = name == "color" ? view.setPlaceID(a[0], *readHexColor(a[1])) : view.resetPlaceIDColor(a[0]);
    if (!done)
        return "the map has no place '" + a[0] + "' to colour";
    return {};
}
