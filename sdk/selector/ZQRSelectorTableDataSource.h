#pragma once
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRFloor;
class ZQRResourceManager;
class ZQRSelectorTableViewCell;
class ZQRThemeLoader;

// The data source and delegate of one floor list of the selector: one section, a row per floor in list order,
// the focused floor's row highlighted, a 10-point footer in the theme's colorPrimary, and a picked row handed
// to the callback. It posts no signal.
//
// The floors, theme and resource manager are held weakly: the selector's floor side owns them. The floor list
// is usually an aliasing pointer into the offered building that holds it; once it is gone the list shows no
// rows. Colours are read from the theme each time a row or the footer is shown; one the theme lacks (or a
// gone theme) leaves what was there. The table holds this object weakly too. Main thread only.
class ZQRSelectorTableDataSource : public platform::TableViewDataSource, public platform::TableViewDelegate
{
public:
    using Floors = std::vector<std::shared_ptr<ZQRFloor>>;
    using SelectedBlock = std::function<void(const std::shared_ptr<ZQRFloor>& floor)>;
    // Points.
    static constexpr double mscFooterHeight = 10.0;

    ZQRSelectorTableDataSource(const std::shared_ptr<const Floors>& floors,
                               const std::shared_ptr<ZQRThemeLoader>& theme,
                               const std::shared_ptr<ZQRResourceManager>& resourceManager);

    void setTheme(const std::shared_ptr<ZQRThemeLoader>& theme,
                  const std::shared_ptr<ZQRResourceManager>& resourceManager);
    std::shared_ptr<ZQRThemeLoader> getMThemeLoader() const { return mThemeLoader.lock(); }
    std::shared_ptr<ZQRResourceManager> getMResourceManager() const { return mResourceManager.lock(); }
    // The floor shown now; none (outside every building) focuses no row.
    const std::optional<std::string>& getMFocusedId() const { return mFocusedId; }
    void setMFocusedId(std::optional<std::string> focusedId) { mFocusedId = std::move(focusedId); }
    std::shared_ptr<const Floors> getMFloors() const { return mFloors.lock(); }
    void setMFloors(const std::shared_ptr<const Floors>& floors) { mFloors = floors; }
    const SelectedBlock& getTableViewCellDidSelectedBlock() const { return mTableViewCellDidSelectedBlock; }
    void setTableViewCellDidSelectedBlock(SelectedBlock block)
    {
        mTableViewCellDidSelectedBlock = std::move(block);
    }

    // Colours the row for the focused floor or not, sets the selected background of every row of its class,
    // and hands the row the theme and resource manager.
    void updateCell(ZQRSelectorTableViewCell& cell, bool focused);

    int64_t numberOfRowsInSection(platform::TableView& table, int64_t section) override;
    // The floor's own row (ZQRFloor::cellForEntityForTableView), filled from the floor and marked for a
    // constraints update.
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) override;
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                         const platform::IndexPath& indexPath) override;
    // Calls the callback, when one is set, with the row's floor.
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<double> heightForFooterInSection(platform::TableView& table, int64_t section) override;
    void willDisplayFooterView(platform::TableView& table, platform::View& footer, int64_t section) override;

private:
    // Null for a row the list does not have (or a gone list).
    std::shared_ptr<ZQRFloor> floorAtRow(int64_t row) const;

    SelectedBlock mTableViewCellDidSelectedBlock;
    std::weak_ptr<const Floors> mFloors;
    std::optional<std::string> mFocusedId;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
};
