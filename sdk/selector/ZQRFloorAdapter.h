#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZQRFloor;
class ZQRResourceManager;
class ZQRSceneContext;
class ZQRSelectorTableDataSource;
class ZQRSelectorViewVenueLayout;
class ZQRThemeLoader;

namespace platform {
class TableView;
} // namespace platform

// The floor lists of the open selector: one plain table per offered building, in the offered order, each
// showing that building's named floors (highest first) through a data source of its own. The lists and data
// sources are made once, at construction, and kept for the adapter's life; new parameters make a new adapter.
//
// The offered buildings, theme and resource manager are held weakly: the selector owns them. A data source
// reads its floors through the offered building that holds them, so a list shows no rows once the offered
// buildings are gone. The tables hold their data sources weakly; the adapter keeps them. Main thread only.
class ZQRFloorAdapter
{
public:
    using Floors = std::vector<std::shared_ptr<ZQRFloor>>;
    using SelectedBlock = std::function<void(const std::shared_ptr<ZQRFloor>& floor)>;
    // Points: what a list counts a row as before it has measured it, and the gap under its last row.
    static constexpr double mscEstimatedRowHeight = 100.0;
    static constexpr double mscSectionFooterHeight = 10.0;

    // The callback is handed to every list's data source: a row picked calls it with its floor.
    ZQRFloorAdapter(const std::shared_ptr<ZQRSelectorViewVenueLayout>& selectorViewVenueLayout,
                    const std::shared_ptr<ZQRThemeLoader>& theme,
                    const std::shared_ptr<ZQRResourceManager>& resourceManager, SelectedBlock block);

    // Null outside 0 ... getCount() - 1.
    std::shared_ptr<platform::TableView> getViewAtIndex(int64_t index) const;
    int64_t getCount() const { return static_cast<int64_t>(mFloorViews.size()); }

    // Hands both to every data source, gives every list the theme's colorPrimary and reloads it, which
    // restyles the rows on show.
    void setTheme(const std::shared_ptr<ZQRThemeLoader>& theme,
                  const std::shared_ptr<ZQRResourceManager>& resourceManager);
    // Focuses the scene's floor in every list and reloads them; a scene outside every building (or none)
    // focuses no row.
    void setCurrentScene(const std::shared_ptr<const ZQRSceneContext>& scene);

    // A data source over the floors with the adapter's theme, resource manager and callback.
    std::shared_ptr<ZQRSelectorTableDataSource> createFloorDataSource(const std::shared_ptr<const Floors>& floors);

    std::shared_ptr<ZQRSelectorViewVenueLayout> getSelectorViewVenueLayout() const
    {
        return mSelectorViewVenueLayout.lock();
    }
    std::shared_ptr<ZQRThemeLoader> getTheme() const { return mTheme.lock(); }
    std::shared_ptr<ZQRResourceManager> getResourceManager() const { return mResourceManager.lock(); }
    const SelectedBlock& getTableViewCellDidSelectedBlock() const { return mTableViewCellDidSelectedBlock; }
    const std::vector<std::shared_ptr<platform::TableView>>& getFloorViews() const { return mFloorViews; }
    const std::vector<std::shared_ptr<ZQRSelectorTableDataSource>>& getDataSources() const { return mDataSources; }

private:
    void createFloorViews();

    std::weak_ptr<ZQRSelectorViewVenueLayout> mSelectorViewVenueLayout;
    std::weak_ptr<ZQRThemeLoader> mTheme;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    SelectedBlock mTableViewCellDidSelectedBlock;
    std::vector<std::shared_ptr<platform::TableView>> mFloorViews;
    std::vector<std::shared_ptr<ZQRSelectorTableDataSource>> mDataSources;
};
