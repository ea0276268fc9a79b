#pragma once
#include <string>

inline constexpr const char* ZQRCategoryNameKey = "name";
inline constexpr const char* ZQRCategoryIconKey = "icon";

// A category of places (food, fashion, services...). Immutable.
class ZQRCategory
{
public:
    ZQRCategory(std::string id, std::string name, std::string icon)
        : mID(std::move(id)), mName(std::move(name)), mIcon(std::move(icon))
    {}

    const std::string& getID() const { return mID; }
    // Empty when the data has none.
    const std::string& getName() const { return mName; }
    const std::string& getIcon() const { return mIcon; }

private:
    std::string mID;
    std::string mName;
    std::string mIcon;
};
