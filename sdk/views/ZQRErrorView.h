#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRErrorSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace platform {
class Label;
}

// The screen of the error state ("errorView"): the text of the last
// ZQRErrorSignal, centred, on the theme's light primary colour. The text is
// kept whether or not the screen is shown, so an error heard before the error
// state is what that state shows. Colours are read again on every ThemeUpdated
// (light and dark appearance); without a "themeLoader" component, or a theme
// without a colour, what is shown keeps its colour. Its interface
// ("zqr_error_view") is built in code: the container and the label. The
// choreographer places the container over the whole map view. Main thread only.
class ZQRErrorView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRErrorView";

    // Calls load().
    ZQRErrorView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Builds the interface, laid out by constraints.
    void load();

    void handleError(const ZQRErrorSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);

    const std::shared_ptr<platform::Label>& getMErrorLabel() const { return mErrorLabel; }

private:
    std::shared_ptr<platform::Label> mErrorLabel;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
};
