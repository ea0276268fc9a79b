#pragma once
#include "platform/tables/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

// A row of the route editor's list: the stop's icon, its name, its building and floor, and a button that
// removes it. Made from the interface file "zqr_route_setup_view_cell" (its first top-level view), so its
// size and the place of its parts are the file's. The button keeps one action for the row's life; what it
// does is whatever the list last set. Main thread only.
class ZQRRouteSetupViewCell : public platform::TableViewCell
{
public:
    static constexpr const char* mscReuseIdentifier = "ZQRRouteSetupViewCell";
    static constexpr const char* mscInterfaceFile = "zqr_route_setup_view_cell";

    using platform::TableViewCell::TableViewCell;
    // A row from the interface file; null (logged) when the file cannot be loaded.
    static std::shared_ptr<ZQRRouteSetupViewCell> make(const std::string& reuseIdentifier);
    // Registers both rows' interface files; once per process.
    static void registerInterfaceFiles();

    const std::shared_ptr<platform::ImageView>& getMImageView() const { return mImageView; }
    const std::shared_ptr<platform::Label>& getMPlaceLabel() const { return mPlaceLabel; }
    const std::shared_ptr<platform::Label>& getMBuildingTextLabel() const { return mBuildingTextLabel; }
    const std::shared_ptr<platform::Label>& getMFloorTextLabel() const { return mFloorTextLabel; }
    const std::shared_ptr<platform::Button>& getMRemoveItem() const { return mRemoveItem; }

    // The icon the row last asked for: an icon that arrives for another is not set.
    const std::string& getMIconName() const { return mIconName; }
    void setMIconName(std::string name) { mIconName = std::move(name); }

    void setRemoveAction(std::function<void(platform::Button&)> action) { mRemoveAction = std::move(action); }

    const char* getClassName() const override { return mscReuseIdentifier; }

private:
    std::shared_ptr<platform::ImageView> mImageView;
    std::shared_ptr<platform::Label> mPlaceLabel;
    std::shared_ptr<platform::Label> mBuildingTextLabel;
    std::shared_ptr<platform::Label> mFloorTextLabel;
    std::shared_ptr<platform::Button> mRemoveItem;
    std::function<void(platform::Button&)> mRemoveAction;
    std::string mIconName;
};

// A row with an icon and a line of information, from "zqr_route_setup_view_empty_cell". The list registers
// it but shows no row with it.
class ZQRRouteSetupViewEmptyCell : public platform::TableViewCell
{
public:
    static constexpr const char* mscReuseIdentifier = "ZQRRouteSetupViewEmptyCell";
    static constexpr const char* mscInterfaceFile = "zqr_route_setup_view_empty_cell";

    using platform::TableViewCell::TableViewCell;
    static std::shared_ptr<ZQRRouteSetupViewEmptyCell> make(const std::string& reuseIdentifier);

    const std::shared_ptr<platform::ImageView>& getMImageView() const { return mImageView; }
    const std::shared_ptr<platform::Label>& getMInfoLabel() const { return mInfoLabel; }

    const char* getClassName() const override { return mscReuseIdentifier; }

private:
    std::shared_ptr<platform::ImageView> mImageView;
    std::shared_ptr<platform::Label> mInfoLabel;
};
