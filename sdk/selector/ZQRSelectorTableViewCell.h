#pragma once
#include "platform/tables/TableViewCell.h"

#include <memory>
#include <string>
#include <string_view>

class ZQRFloor;
class ZQRResourceManager;
class ZQRThemeLoader;

namespace platform {
class ImageView;
class Label;
class TableView;
} // namespace platform

// A row of a floor list: a highlight rounded to half its height at every layout (mBackgroundView) holding the
// checkmark (mIcon), the floor's name and under it its description, each on one line. Its constraints are made
// once, at its first constraint update, and kept through reuse. The data source styles it for the focused floor or
// not; the theme and resource manager it is given are held weakly. Main thread only.
class ZQRSelectorTableViewCell : public platform::TableViewCell
{
public:
    // Also its reuse identifier (ZQRFloor::mscCellReuseIdentifier).
    static constexpr std::string_view mscClassName = "ZQRSelectorTableViewCell";

    explicit ZQRSelectorTableViewCell(std::string reuseIdentifier);
    // Registers the class with a floor list under its reuse identifier.
    static void registerWithTableView(platform::TableView& table);

    // The floor's name and description; a text the floor lacks shows as a single blank, so that its line
    // keeps its height.
    void bindingDataForEntity(const ZQRFloor& floor);
    // Keeps both; with a resource manager, asks it for the checkmark recoloured with the theme
    // (colorAccentInverse on colorAccent, stroke textColorSecondary) and shows it when it comes.
    void setTheme(const std::shared_ptr<ZQRThemeLoader>& theme,
                  const std::shared_ptr<ZQRResourceManager>& resourceManager);

    const std::shared_ptr<platform::Label>& getMName() const { return mName; }
    const std::shared_ptr<platform::Label>& getMDescription() const { return mDescription; }
    const std::shared_ptr<platform::ImageView>& getMIcon() const { return mIcon; }
    const std::shared_ptr<platform::View>& getMBackgroundView() const { return mBackgroundView; }
    std::shared_ptr<ZQRThemeLoader> getMThemeLoader() const { return mThemeLoader.lock(); }
    std::shared_ptr<ZQRResourceManager> getMResourceManager() const { return mResourceManager.lock(); }

    void updateConstraints() override;
    const char* getClassName() const override { return mscClassName.data(); }

    // The name of the checkmark picture.
    static constexpr const char* mscCheckmarkImage = "icon_checkmark";

private:
    void load();
    void createConstraints();

    std::shared_ptr<platform::View> mBackgroundView;
    std::shared_ptr<platform::ImageView> mIcon;
    std::shared_ptr<platform::Label> mName;
    std::shared_ptr<platform::Label> mDescription;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    bool mConstraintsMade = false;
};
