#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The keys of a place's data (JSON objects the host and the bundle give) and of a category's.
inline constexpr const char* ZQRPlaceNameKey = "name";
inline constexpr const char* ZQRPlaceIconKey = "icon";
inline constexpr const char* ZQRPlaceDescriptionKey = "description";
inline constexpr const char* ZQRPlaceCategoriesKey = "categories";

// A place of the map as the host and the user know it: a shop, a room, a service. Immutable.
class ZQRPlace
{
public:
    // `categories` absent: the data had none, or not as a list.
    ZQRPlace(std::string id, std::string name, std::string icon,
             std::optional<std::vector<std::string>> categories, std::string htmlDescription);
    virtual ~ZQRPlace() = default;

    const std::string& getID() const { return mID; }
    // Empty when the data has none.
    const std::string& getName() const { return mName; }
    // An image name or address; empty when the data has none.
    const std::string& getIcon() const { return mIcon; }
    const std::optional<std::vector<std::string>>& getCategories() const { return mCategories; }
    // HTML; empty when the data has none.
    const std::string& getHtmlDescription() const { return mHtmlDescription; }

    // The same object, else equal id, icon, name, categories (in order; none counts as an empty list) and
    // description.
    bool isEqualToPlace(const ZQRPlace& other) const;
    // False for null; otherwise isEqualToPlace.
    bool isEqual(const ZQRPlace* other) const;
    // "Place id: <id>".
    std::string description() const;

private:
    std::string mID;
    std::string mName;
    std::string mIcon;
    std::optional<std::vector<std::string>> mCategories;
    std::string mHtmlDescription;
};
