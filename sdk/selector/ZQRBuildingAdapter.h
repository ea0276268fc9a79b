#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class ZQRSceneContext;
class ZQRSelectorViewVenueLayout;
class ZQRThemeLoader;

namespace platform {
class Label;
} // namespace platform

// The title labels of the selector's building pages: one centred, single-line label with the name of each
// offered building, in the offered order, made once at construction and kept for the adapter's life. The
// scene, theme and offered buildings are held weakly: the selector owns them. Main thread only.
class ZQRBuildingAdapter
{
public:
    explicit ZQRBuildingAdapter(const std::shared_ptr<ZQRSelectorViewVenueLayout>& selectorViewVenueLayout);

    int64_t getCount() const { return static_cast<int64_t>(mBuildingViews.size()); }
    // The label, styled now: bold when its building is the current scene's, regular otherwise, in the
    // theme's textColorPrimary (a colour the theme lacks leaves the label's). Null outside 0 ... getCount() - 1.
    std::shared_ptr<platform::Label> getViewAtIndex(int64_t index) const;

    std::shared_ptr<const ZQRSceneContext> getCurrentScene() const { return mCurrentScene.lock(); }
    void setCurrentScene(const std::shared_ptr<const ZQRSceneContext>& scene) { mCurrentScene = scene; }
    std::shared_ptr<ZQRThemeLoader> getTheme() const { return mTheme.lock(); }
    void setTheme(const std::shared_ptr<ZQRThemeLoader>& theme) { mTheme = theme; }
    std::shared_ptr<ZQRSelectorViewVenueLayout> getSelectorViewVenueLayout() const
    {
        return mSelectorViewVenueLayout.lock();
    }
    void setSelectorViewVenueLayout(const std::shared_ptr<ZQRSelectorViewVenueLayout>& layout)
    {
        mSelectorViewVenueLayout = layout;
    }
    const std::vector<std::shared_ptr<platform::Label>>& getBuildingViews() const { return mBuildingViews; }
    void setBuildingViews(std::vector<std::shared_ptr<platform::Label>> views)
    {
        mBuildingViews = std::move(views);
    }

private:
    void createBuildingViews();

    std::weak_ptr<const ZQRSceneContext> mCurrentScene;
    std::weak_ptr<ZQRThemeLoader> mTheme;
    std::weak_ptr<ZQRSelectorViewVenueLayout> mSelectorViewVenueLayout;
    std::vector<std::shared_ptr<platform::Label>> mBuildingViews;
};
