#pragma once
#include "framework/ZQRStyleInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class QxFontManager;
class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRMapLoadedSignal;

// Serves the map view's style operations (component "styleAPIBridge"): the label font through the engine's
// font manager, known from ZQRMapLoadedSignal on. The font manager belongs to the engine of the engine view,
// which the bridge watches without keeping: once that view is gone the bridge answers as before a load.
// Main thread only.
class ZQRStyleAPIBridge : public ZQRComponent, public ZQRStyleInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRStyleAPIBridge";

    // Calls load().
    ZQRStyleAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRStyleAPIBridge() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    // Takes the font manager of the signal's application's engine.
    void handleMapLoaded(const ZQRMapLoadedSignal& signal);

    // False before the map is loaded and when the engine refuses the font (its last error then tells why:
    // 203 no font file, 204 not possible now); true when the labels now use it.
    bool setMapFont(const std::string& fontName) override;

    QxFontManager* getMQxFontManager() const;
    // A font manager that the caller keeps alive as long as the bridge uses it.
    void setMQxFontManager(QxFontManager* fontManager);

private:
    QxFontManager* mQxFontManager = nullptr;
    // The view whose engine owns the font manager, when it came with the map-loaded signal.
    std::weak_ptr<ZQREAGLView> mQxEAGLView;
    bool mFromEngineView = false;
};
