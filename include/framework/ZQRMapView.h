#pragma once
#include "platform/View.h"

#include <memory>
#include <string>

// The map view a host application puts on screen.
//
// Resources: the SDK's resource bundle ("Quistrel.bundle") and strings bundle ("QuistrelStrings.bundle") lie
// in the SDK's resource folder: the folder named by $QX_SDK_RESOURCE_DIR when it is set, else the folder the
// library was built to use (the source tree's resources/sdk). Both are looked up once per process.
class ZQRMapView : public platform::View
{
    // Shared only with the weak references handed out (getWeakReference). The first member, so the last to
    // go: whatever the view owns (its state machine and components) is released while it still lives.
    std::shared_ptr<const void> mLifetime = std::make_shared<char>(0);

public:
    using platform::View::View;

    // The SDK's resource bundle folder; "" when it is missing. Any thread; looked up once.
    static const std::string& getBundle();
    // The strings bundle folder; the SDK's resource folder itself when it is missing. Any thread.
    static const std::string& bundleForStrings();
    // The user-facing text for the key from the table "Quistrel" of the strings bundle, in the first
    // preferred language the bundle has; `defaultValue`, else the key, when the table has none. Any thread.
    static std::string localizedString(const std::string& key, const std::string& defaultValue = std::string());
    // The SDK's version.
    static std::string getVersion();
    // The oldest version of map data the SDK accepts: the engine's minimum data version when it is newer
    // than "2.1.3", else "2.1.3".
    static std::string getMinDataSDKVersion();
    // The same rule for a given engine minimum (what getMinDataSDKVersion applies to the engine's own).
    static std::string minDataSDKVersionFor(const std::string& engineMinimum);
    // The engine's data version.
    static std::string getDataSDKVersion();

    // How the layer's components and state machine refer to the view without owning it (the host may keep
    // the view in a shared pointer or on the stack): a weak reference that expires when the view is
    // destroyed, after everything the view owns is gone. Locking it does not keep the view alive; use what
    // it gives on the main thread, within the call at hand.
    std::weak_ptr<ZQRMapView> getWeakReference() { return std::shared_ptr<ZQRMapView>(mLifetime, this); }
};
