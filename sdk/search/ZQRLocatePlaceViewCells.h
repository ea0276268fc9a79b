#pragma once
#include "platform/tables/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class InterfaceOwner;
class Label;
class View;
} // namespace platform

// The rows of the search screen. Each class registers its interface file under its own name as reuse
// identifier; a row is made from that file (its first top-level view, a row of the same class), so its size
// and the place of its parts are the file's. A row remembers which item it shows, so that an icon arriving
// after the list changed goes to the row of its own item, wherever that row now is. Main thread only.
class ZQRLocatePlaceViewCell : public platform::TableViewCell
{
public:
    using platform::TableViewCell::TableViewCell;

    // "p:<place id>" or "c:<category id>"; empty while the row shows nothing.
    const std::string& getMShownItem() const { return mShownItem; }
    void setMShownItem(std::string key) { mShownItem = std::move(key); }

    const std::shared_ptr<platform::ImageView>& getMImageView() const { return mImageView; }

    // Registers the three interface files of the search screen (rows and category chip); once per process.
    static void registerInterfaceFiles();

protected:
    std::shared_ptr<platform::ImageView> mImageView;

private:
    std::string mShownItem;
};

// A place: its icon, its name, and the building and floor it lies on.
class ZQRLocatePlaceViewPlaceCell : public ZQRLocatePlaceViewCell
{
public:
    static constexpr const char* mscReuseIdentifier = "ZQRLocatePlaceViewPlaceCell";
    static constexpr const char* mscInterfaceFile = "zqr_locate_place_view_place_cell";

    using ZQRLocatePlaceViewCell::ZQRLocatePlaceViewCell;
    // A row from the interface file; null (logged) when the file cannot be loaded.
    static std::shared_ptr<ZQRLocatePlaceViewPlaceCell> make(const std::string& reuseIdentifier);

    const std::shared_ptr<platform::Label>& getMPlaceLabel() const { return mPlaceLabel; }
    const std::shared_ptr<platform::Label>& getMBuildingTextLabel() const { return mBuildingTextLabel; }
    const std::shared_ptr<platform::Label>& getMFloorTextLabel() const { return mFloorTextLabel; }

    const char* getClassName() const override { return mscReuseIdentifier; }

    // The row's outlets, for the load that makes it; then those the load filled into `owner`'s become
    // this row's.
    void addOutlets(platform::InterfaceOwner& owner);
    void adoptOutlets(ZQRLocatePlaceViewPlaceCell& owner);

private:
    std::shared_ptr<platform::Label> mPlaceLabel;
    std::shared_ptr<platform::Label> mBuildingTextLabel;
    std::shared_ptr<platform::Label> mFloorTextLabel;
};

// A category: its icon, its name, how many places it holds, and four borders drawn by their colours.
class ZQRLocatePlaceViewCategoryCell : public ZQRLocatePlaceViewCell
{
public:
    static constexpr const char* mscReuseIdentifier = "ZQRLocatePlaceViewCategoryCell";
    static constexpr const char* mscInterfaceFile = "zqr_locate_place_view_category_cell";

    using ZQRLocatePlaceViewCell::ZQRLocatePlaceViewCell;
    static std::shared_ptr<ZQRLocatePlaceViewCategoryCell> make(const std::string& reuseIdentifier);

    const std::shared_ptr<platform::Label>& getMTextLabel() const { return mTextLabel; }
    const std::shared_ptr<platform::Label>& getMDetailedTextLabel() const { return mDetailedTextLabel; }
    const std::shared_ptr<platform::View>& getMTopBorder() const { return mTopBorder; }
    const std::shared_ptr<platform::View>& getMRightBorder() const { return mRightBorder; }
    const std::shared_ptr<platform::View>& getMBottomBorder() const { return mBottomBorder; }
    const std::shared_ptr<platform::View>& getMLeftBorder() const { return mLeftBorder; }

    const char* getClassName() const override { return mscReuseIdentifier; }

    // The row's outlets, for the load that makes it; then those the load filled into `owner`'s become
    // this row's.
    void addOutlets(platform::InterfaceOwner& owner);
    void adoptOutlets(ZQRLocatePlaceViewCategoryCell& owner);

private:
    std::shared_ptr<platform::Label> mTextLabel;
    std::shared_ptr<platform::Label> mDetailedTextLabel;
    std::shared_ptr<platform::View> mTopBorder;
    std::shared_ptr<platform::View> mRightBorder;
    std::shared_ptr<platform::View> mBottomBorder;
    std::shared_ptr<platform::View> mLeftBorder;
};
