/*
 * Makes a table and a data source for each offered building and later pushes theme and scene
 * changes into them. The two vectors are filled in step and share an index, so the update loops
 * count the data sources and use the same index for the tables. Both setters follow one path:
 * change the data source, then reload its table, whose rows are styled as they are about to be
 * displayed. Theme and callback are read while the tables are made, so the constructor stores them
 * before it calls createFloorViews.
 */
#include "sdk/selector/ZQRFloorAdapter.h"

#include "camera/ZQRSceneContext.h"
#include "platform/tables/TableView.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/selector/ZQRSelectorTableDataSource.h"
#include "sdk/selector/ZQRSelectorTableViewCell.h"
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"

ZQRFloorAdapter::ZQRFloorAdapter(const std::shared_ptr<ZQRSelectorViewVenueLayout>& selectorViewVenueLayout,
                                 const std::shared_ptr<ZQRThemeLoader>& theme,
                                 const std::shared_ptr<ZQRResourceManager>& resourceManager, SelectedBlock block)
    : mSelectorViewVenueLayout(selectorViewVenueLayout), mTheme(theme), mResourceManager(resourceManager),
      mTableViewCellDidSelectedBlock(std::move(block))
{
    createFloorViews();
}

void ZQRFloorAdapter::createFloorViews()
{
    mFloorViews.clear();
    mDataSources.clear();
    const auto layout = mSelectorViewVenueLayout.lock();
    if (!layout)
        return;
    const auto theme = mTheme.lock();
    const auto background = theme ? theme->colorPrimary() : std::nullopt;
    for (int64_t index = 0; index < layout->buildingCount(); ++index) {
        const std::shared_ptr<ZQRBuilding> building = layout->getBuildingAtIndex(index);
        // The building's own list: it lives as long as the offered building does.
        const std::shared_ptr<const Floors> floors(building, &building->getMFloors());
        auto dataSource = createFloorDataSource(floors);

        auto table = std::make_shared<platform::TableView>(platform::Rect{});
        table->setTranslatesAutoresizingMaskIntoConstraints(false);
        if (background)
            table->setBackgroundColor(*background);
        ZQRSelectorTableViewCell::registerWithTableView(*table);
        // One object plays both parts: as data source it supplies the rows, as delegate it styles
        // them and takes the picks.
        table->setDataSource(dataSource);
        table->setDelegate(dataSource);
        // A row's real height comes from its constraints. Until it is measured the estimate stands
        // in, so five unmeasured rows and the footer count as 5 * 100 + 10 = 510 points.
        table->setRowHeight(platform::TableView::kAutomaticDimension);
        table->setEstimatedRowHeight(mscEstimatedRowHeight);
        table->setSectionFooterHeight(mscSectionFooterHeight);

        mFloorViews.push_back(std::move(table));
        mDataSources.push_back(std::move(dataSource));
    }
}

std::shared_ptr<ZQRSelectorTableDataSource>
ZQRFloorAdapter::createFloorDataSource(const std::shared_ptr<const Floors>& floors)
{
    auto dataSource = std::make_shared<ZQRSelectorTableDataSource>(floors, mTheme.lock(), mResourceManager.lock());
    // Each data source gets its own copy of the callback, so replacing it on one leaves the other
    // lists as they are.
    dataSource->setTableViewCellDidSelectedBlock(mTableViewCellDidSelectedBlock);
    return dataSource;
}

std::shared_ptr<platform::TableView> ZQRFloorAdapter::getViewAtIndex(int64_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return mFloorViews[static_cast<size_t>(index)];
}

void ZQRFloorAdapter::setTheme(const std::shared_ptr<ZQRThemeLoader>& theme,
                               const std::shared_ptr<ZQRResourceManager>& resourceManager)
{
    // The lists' own colour too: rows restyled in the new colorPrimary would stand out on the old one.
    const auto background = theme ? theme->colorPrimary() : std::nullopt;
    // A null theme, or one without colorPrimary, leaves the lists' own colour as it was, but the
    // data sources still receive it and the lists still reload.
    for (size_t index = 0; index < mDataSources.size(); ++index) {
        mDataSources[index]->setTheme(theme, resourceManager);
        if (background)
            mFloorViews[index]->setBackgroundColor(*background);
        mFloorViews[index]->reloadData();
    }
}

void ZQRFloorAdapter::setCurrentScene(const std::shared_ptr<const ZQRSceneContext>& scene)
{
    for (size_t index = 0; index < mDataSources.size(); ++index) {
        // The same id goes to every list. It highlights a row only where the list has that floor,
        // and it replaces the earlier focus in the others.
        mDataSources[index]->setMFocusedId(scene ? scene->getFloorID() : std::nullopt);
        mFloorViews[index]->reloadData();
    }
}
