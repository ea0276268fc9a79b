/*
 * Builds one title label per offered building up front and restyles a label each time it is asked
 * for. Scene and theme are only stored when set, so a change shows on a label at its next
 * getViewAtIndex and not before. Labels and buildings are matched by index alone, so the offered
 * order must stay as it was when the labels were made.
 */
#include "sdk/selector/ZQRBuildingAdapter.h"

#include "camera/ZQRSceneContext.h"
#include "platform/views/Label.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"

ZQRBuildingAdapter::ZQRBuildingAdapter(const std::shared_ptr<ZQRSelectorViewVenueLayout>& selectorViewVenueLayout)
    : mSelectorViewVenueLayout(selectorViewVenueLayout)
{
    createBuildingViews();
}

void ZQRBuildingAdapter::createBuildingViews()
{
    mBuildingViews.clear();
    const auto layout = mSelectorViewVenueLayout.lock();
    if (!layout)
        return;
    for (const std::shared_ptr<ZQRBuilding>& building : layout->getMBuildingInfo()) {
        auto label = std::make_shared<platform::Label>();
        label->setText(building->getMName());
        label->setTextAlignment(platform::TextStyle::Alignment::eCenter);
        label->setNumberOfLines(1);
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        mBuildingViews.push_back(std::move(label));
    }
}

std::shared_ptr<platform::Label> ZQRBuildingAdapter::getViewAtIndex(int64_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    const std::shared_ptr<platform::Label>& label = mBuildingViews[static_cast<size_t>(index)];
    const auto layout = mSelectorViewVenueLayout.lock();
    const auto building = layout ? layout->getBuildingAtIndex(index) : nullptr;
    const auto scene = mCurrentScene.lock();
    // Set on every request, to false as well: without a layout, building or scene the label goes
    // back to regular, so the bold of an earlier scene does not linger.
    label->setBold(building && scene && scene->getBuildingID() == building->getMId());
    if (const auto theme = mTheme.lock())
        if (const auto color = theme->textColorPrimary())
            label->setTextColor(*color);
    return label;
}
