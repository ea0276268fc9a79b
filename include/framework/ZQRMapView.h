#pragma once
#include "platform/View.h"

#include <cstdint>
#include <memory>
#include <string>

class ZQRBundleInterface;
class ZQRMapDescriptor;
class ZQRStateMachine;
class ZQRStyleInterface;
struct ZQRError;

// The map view a host application puts on screen.
//
// Life: made with a frame or from its stored form, the view builds its state machine from the SDK's
// description (Quistrel.bundle/zqr_state_machine.json), with every component of the layer, and keeps the
// components that serve its public interfaces; the machine waits in its initial state. The host sets the
// map source (setMapPath, or setMapHash and setMapServerURL; setMapSecretCode, setPromptUserToDownloadMap),
// then calls loadMap(), which starts the machine; loading goes on asynchronously on the main run loop.
// unloadMap() throws the whole component tree away and builds a new one, not started, that knows nothing
// of what the old one was given: set the map source again before the next loadMap(). The getters answer
// the values last set on the view, whether or not a component took them.
//
// Without the description (or after the WithoutLoad constructor) the view has no machine and no
// components: loadMap() does nothing and every forwarded operation answers its default.
//
// Resources: the SDK's resource bundle ("Quistrel.bundle") and strings bundle ("QuistrelStrings.bundle") lie
// in the SDK's resource folder: the folder named by $QX_SDK_RESOURCE_DIR when it is set, else the folder the
// library was built to use (the build tree's sdk folder, resources/sdk with the drawn icons). Both are
// looked up once per process.
//
// Threads: main thread only, as every view, except the class operations, which any thread may call.
class ZQRMapView : public platform::View
{
    // Shared only with the weak references handed out (getWeakReference). The first member, so the last to
    // go: whatever the view owns (its state machine and components) is released while it still lives.
    std::shared_ptr<const void> mLifetime = std::make_shared<char>(0);

public:
    // Selects the constructor that neither builds the machine nor sets the map-source defaults.
    struct WithoutLoad
    {
    };

    // Made with the frame, then load().
    explicit ZQRMapView(const platform::Rect& frame);
    // From its stored form (the frame under "frame"), then load().
    explicit ZQRMapView(const platform::KeyedArchive& coder);
    // A view of zero size without machine, components or map-source defaults (getters answer "", 0, false).
    explicit ZQRMapView(WithoutLoad);
    static std::shared_ptr<ZQRMapView> initWithoutLoad();
    ~ZQRMapView() override;

    // Clips its subviews, builds the machine and its components, and sets the map-source defaults (empty
    // path and hash, code 0, the default map server, prompt before downloading).
    void load();
    void createMachineAndSetupComponents();
    // A new machine from the description, replacing (and releasing) the current one; when the description
    // file is missing the view keeps the machine it has (none, at first).
    void createMachine();
    // Points the interface references at the machine's components with their ids; null where none.
    void retrieveComponents();
    void setBundleUpdatePropertyDefaults();
    // Announces the machine's current state (from "unknown"): on a new machine that starts loading; again
    // later, the components of that state act again. Returns at once.
    void loadMap();
    // A new component tree in its initial state, not started; see the class comment.
    void unloadMap();

    // The map source. Each setter keeps the value in the view and hands it to the bundle component when there
    // is one; the getters answer the view's values.
    const std::string& getMapPath() const { return mMapPath; }
    void setMapPath(const std::string& mapPath);
    const std::string& getMapHash() const { return mMapHash; }
    void setMapHash(const std::string& mapHash);
    // The map's access code, handed to the engine with the map; never logged.
    int32_t getMapSecretCode() const { return mMapSecretCode; }
    void setMapSecretCode(int32_t secretCode);
    const std::string& getMapServerURL() const { return mMapServerURL; }
    void setMapServerURL(const std::string& url);
    bool getPromptUserToDownloadMap() const { return mPromptUserToDownloadMap; }
    void setPromptUserToDownloadMap(bool prompt);

    // The descriptor of the cached copy of that map; null without a bundle component.
    std::shared_ptr<ZQRMapDescriptor> getCachedMapDescriptorWithIdentifier(const std::string& mapHash);
    // Removes the cached copy of that map and its stored manifest. Without a bundle component: false, with
    // `error` (when given) code 1, "No Bundle tool interface".
    bool deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error);

    // The map's label font: a font file name in the map's fonts folder, or an absolute path. False without
    // the style component, before the map is loaded, and when the engine cannot load the font.
    bool setMapFont(const std::string& fontName);

    // The machine; null when the description was missing. Components find one another through it.
    ZQRStateMachine* getMStateMachine() const { return mStateMachine.get(); }

    // Entering a window asks for drawing, leaving it asks to stop (ZQRSurfaceRenderRequestSignal).
    void didMoveToWindow() override;
    // A change of the light or dark appearance has the themed views read their colours again
    // (ZQRThemeUpdatedSignal).
    void appearanceDidChange(platform::Appearance::Style previous) override;

    // The default map server: $QX_MAP_SERVER_URL when set, else "https://maps.qxmap.example/".
    static std::string defaultMapServerURL();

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

private:
    std::string mMapPath;
    std::string mMapHash;
    int32_t mMapSecretCode = 0;
    std::string mMapServerURL;
    bool mPromptUserToDownloadMap = false;

    // The view owns the machine, the machine its components; the interface references below own their
    // components too, so that a component stays while the view uses it.
    std::unique_ptr<ZQRStateMachine> mStateMachine;
    std::shared_ptr<ZQRBundleInterface> mBundleInterface;
    std::shared_ptr<ZQRStyleInterface> mStyleInterface;
};
