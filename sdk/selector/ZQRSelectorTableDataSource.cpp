/*
 * Answers a floor list's questions about its rows and reacts to its events. A cell is first
 * fetched and filled with its floor's texts; the colours for theme and focus follow only when the
 * table announces that it will display the row. Setting a theme or a focused id therefore does not
 * restyle rows already on show: the table has to be reloaded afterwards, as ZQRFloorAdapter does.
 * The row handlers find their floor through floorAtRow, which locks the weakly held list anew on
 * each call.
 */
#include "sdk/selector/ZQRSelectorTableDataSource.h"

#include "platform/tables/TableView.h"
#include "platform/tables/TableViewHeaderFooterView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/selector/ZQRSelectorTableViewCell.h"

ZQRSelectorTableDataSource::ZQRSelectorTableDataSource(const std::shared_ptr<const Floors>& floors,
                                                       const std::shared_ptr<ZQRThemeLoader>& theme,
                                                       const std::shared_ptr<ZQRResourceManager>& resourceManager)
    : mFloors(floors), mThemeLoader(theme), mResourceManager(resourceManager)
{}

void ZQRSelectorTableDataSource::setTheme(const std::shared_ptr<ZQRThemeLoader>& theme,
                                          const std::shared_ptr<ZQRResourceManager>& resourceManager)
{
    mThemeLoader = theme;
    mResourceManager = resourceManager;
}

std::shared_ptr<ZQRFloor> ZQRSelectorTableDataSource::floorAtRow(int64_t row) const
{
    const auto floors = mFloors.lock();
    // The row is checked while still signed: cast to size_t first, -1 would become a huge index.
    if (!floors || row < 0 || row >= static_cast<int64_t>(floors->size()))
        return nullptr;
    return (*floors)[static_cast<size_t>(row)];
}

void ZQRSelectorTableDataSource::updateCell(ZQRSelectorTableViewCell& cell, bool focused)
{
    const auto theme = mThemeLoader.lock();
    // Takes a getter of the theme, so that a gone theme and a missing colour both come out as an
    // empty optional and each use below needs just one test.
    const auto color = [&theme](std::optional<platform::Color> (ZQRThemeLoader::*getter)() const) {
        return theme ? (theme.get()->*getter)() : std::nullopt;
    };
    if (const auto text = color(&ZQRThemeLoader::textColorPrimary))
        cell.getMName()->setTextColor(*text);
    if (const auto text = color(&ZQRThemeLoader::textColorSecondary))
        cell.getMDescription()->setTextColor(*text);

    // For the whole class: each row makes its own plain view of the colour.
    if (const auto selected = color(&ZQRThemeLoader::colorPrimaryDark)) {
        // The present appearance is read first and one colour replaced in it, so that the other
        // values set for the class are kept.
        platform::TableViewCell::CellAppearance appearance =
            platform::TableViewCell::appearance(ZQRSelectorTableViewCell::mscClassName);
        appearance.mSelectedBackgroundColor = *selected;
        platform::TableViewCell::setAppearance(ZQRSelectorTableViewCell::mscClassName, appearance);
    }

    // An unfocused row gets the same colour as the cell behind it, so its highlight blends in. It
    // has to be set, not skipped: a reused cell may still carry the light colour of a focused
    // floor. The icon and the bold name below are set both ways for the same reason.
    if (const auto highlight = color(focused ? &ZQRThemeLoader::colorPrimaryLight : &ZQRThemeLoader::colorPrimary))
        cell.getMBackgroundView()->setBackgroundColor(*highlight);
    cell.getMIcon()->setHidden(!focused);
    cell.getMName()->setBold(focused);

    if (const auto background = color(&ZQRThemeLoader::colorPrimary))
        cell.setBackgroundColor(*background);
    cell.setTheme(theme, mResourceManager.lock());
}

int64_t ZQRSelectorTableDataSource::numberOfRowsInSection(platform::TableView&, int64_t)
{
    const auto floors = mFloors.lock();
    return floors ? static_cast<int64_t>(floors->size()) : 0;
}

std::shared_ptr<platform::TableViewCell>
ZQRSelectorTableDataSource::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    const auto floor = floorAtRow(indexPath.mRow);
    if (!floor)
        return nullptr;
    // The floor supplies the cell; a null or a cell of another class ends in null here, because
    // the binding below needs the selector's own row type.
    auto cell = std::dynamic_pointer_cast<ZQRSelectorTableViewCell>(floor->cellForEntityForTableView(table));
    if (!cell)
        return nullptr;
    cell->bindingDataForEntity(*floor);
    // The cell puts its views into its content view during its first constraint update, so a new
    // cell needs this request before its texts can show.
    cell->setNeedsUpdateConstraints();
    return cell;
}

void ZQRSelectorTableDataSource::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                                 const platform::IndexPath& indexPath)
{
    auto* row = dynamic_cast<ZQRSelectorTableViewCell*>(&cell);
    const auto floor = floorAtRow(indexPath.mRow);
    if (!row || !floor)
        return;
    // The optional is tested before it is read; while it is empty each displayed row is styled as
    // unfocused.
    updateCell(*row, mFocusedId && floor->getMId() == *mFocusedId);
}

void ZQRSelectorTableDataSource::didSelectRowAtIndexPath(platform::TableView&,
                                                         const platform::IndexPath& indexPath)
{
    if (!mTableViewCellDidSelectedBlock)
        return;
    if (const auto floor = floorAtRow(indexPath.mRow))
        mTableViewCellDidSelectedBlock(floor);
}

std::optional<double> ZQRSelectorTableDataSource::heightForFooterInSection(platform::TableView&, int64_t)
{
    return mscFooterHeight;
}

void ZQRSelectorTableDataSource::willDisplayFooterView(platform::TableView&, platform::View& footer, int64_t)
{
    // Another kind of footer view is left alone, whatever the theme offers.
    auto* plain = dynamic_cast<platform::TableViewHeaderFooterView*>(&footer);
    const auto theme = mThemeLoader.lock();
    if (!plain || !theme)
        return;
    if (const auto tint = theme->colorPrimary())
        plain->setTintColor(*tint);
}
