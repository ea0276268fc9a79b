/*
 * The map view owns the state machine that is built from a description in the resource bundle, and
 * it forwards the host's settings to two components of that machine. Loading creates the machine,
 * looks up the components, then applies default settings; the machine runs only after loadMap().
 * Each setting is kept in the view as well as passed on, so the setters also work when no
 * component is there. Window and appearance changes become asynchronous signals with the view as
 * sender. Static helpers find resource folders, localized strings and version numbers.
 */
#include "framework/ZQRMapView.h"

#include "application/QxDataVersion.h"
#include "framework/ZQRBundleInterface.h"
#include "framework/ZQRComponent.h"
#include "framework/ZQRError.h"
#include "framework/ZQRJson.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRNotificationCenter.h"
#include "framework/ZQRStateMachine.h"
#include "framework/ZQRStyleInterface.h"
#include "framework/ZQRSurfaceRenderRequestSignal.h"
#include "framework/ZQRThemeUpdatedSignal.h"
#include "framework/ZQRVersionUtils.h"
#include "platform/FileManager.h"
#include "platform/Localization.h"
#include "platform/StringsTable.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

const std::string& resourceFolder()
{
    // Worked out once, on first use; a later change of the environment variable has no effect in
    // the running process.
    static const std::string folder = [] {
        const char* configured = std::getenv("QX_SDK_RESOURCE_DIR");
        if (configured && *configured)
            return std::string(configured);
        return std::string(QX_SDK_RESOURCE_DIR_DEFAULT);
    }();
    return folder;
}

// Returns the path itself if it is a directory, and an empty string if it is missing or is a plain
// file, so callers need only test for empty.
std::string existingFolder(const std::string& path)
{
    platform::FileAttributes attributes;
    return platform::getAttributes(path, attributes) && attributes.mIsDirectory ? path : std::string();
}

// The component ids of the interfaces the view serves.
const std::string mscBundleFactoryID = "bundleFactory";
const std::string mscStyleAPIBridgeID = "styleAPIBridge";

} // namespace

ZQRMapView::ZQRMapView(const platform::Rect& frame) : platform::View(frame)
{
    load();
}

ZQRMapView::ZQRMapView(const platform::KeyedArchive& coder) : platform::View(coder)
{
    load();
}

// Skips load(), so there is no state machine and no interface: setters only store their value, and
// loadMap() does nothing.
ZQRMapView::ZQRMapView(WithoutLoad) : platform::View(platform::Rect{}) {}

std::shared_ptr<ZQRMapView> ZQRMapView::initWithoutLoad()
{
    return std::make_shared<ZQRMapView>(WithoutLoad{});
}

ZQRMapView::~ZQRMapView()
{
    // The interface references first: the machine then releases the last of each component, while the view
    // (which they may still ask for) is whole.
    mBundleInterface.reset();
    mStyleInterface.reset();
    mStateMachine.reset();
}

void ZQRMapView::load()
{
    setClipsToBounds(true);
    createMachineAndSetupComponents();
    // Must follow the creation of the components, because the setters it calls pass the defaults
    // on to the bundle interface found there.
    setBundleUpdatePropertyDefaults();
}

void ZQRMapView::createMachineAndSetupComponents()
{
    createMachine();
    retrieveComponents();
}

void ZQRMapView::createMachine()
{
    const std::string& bundle = getBundle();
    // Without a bundle folder or a description file the machine member is left as it is, which on
    // first load means null. The other methods test for that.
    if (bundle.empty())
        return;
    const std::string path = bundle + "/zqr_state_machine.json";
    if (!platform::fileExists(path))
        return;
    // An unreadable description gives an empty machine: no components, no transitions.
    mStateMachine = std::make_unique<ZQRStateMachine>(this, ZQRJson::initWithJsonFile(path));
}

// Has to run after each createMachine(), since the interfaces belong to components of one
// particular machine.
void ZQRMapView::retrieveComponents()
{
    const auto component = [this](const std::string& id) {
        return mStateMachine ? mStateMachine->getComponent(id) : std::shared_ptr<ZQRComponent>();
    };
    // The cast gives null both for a missing component and for one that does not implement the
    // interface, so either case ends in the same null checks in the setters.
    mBundleInterface = std::dynamic_pointer_cast<ZQRBundleInterface>(component(mscBundleFactoryID));
    mStyleInterface = std::dynamic_pointer_cast<ZQRStyleInterface>(component(mscStyleAPIBridgeID));
}

// False can mean that there is no style interface or that the interface refused the font.
bool ZQRMapView::setMapFont(const std::string& fontName)
{
    return mStyleInterface && mStyleInterface->setMapFont(fontName);
}

// Goes through the setters rather than the members, so that the view's copies and the bundle
// interface receive the same values.
void ZQRMapView::setBundleUpdatePropertyDefaults()
{
    setMapPath("");
    setMapSecretCode(0);
    setMapHash("");
    setMapServerURL(defaultMapServerURL());
    setPromptUserToDownloadMap(true);
}

void ZQRMapView::loadMap()
{
    if (mStateMachine)
        mStateMachine->start();
}

// Replaces the machine with a fresh one built from the same description. The new machine is not
// started; that takes another loadMap().
void ZQRMapView::unloadMap()
{
    createMachineAndSetupComponents();
}

// Like the setters below, stores the value first and forwards it only if a bundle interface
// exists.
void ZQRMapView::setMapPath(const std::string& mapPath)
{
    mMapPath = mapPath;
    if (mBundleInterface)
        mBundleInterface->setMapPath(mapPath);
}

void ZQRMapView::setMapHash(const std::string& mapHash)
{
    mMapHash = mapHash;
    if (mBundleInterface)
        mBundleInterface->setMapHash(mapHash);
}

void ZQRMapView::setMapSecretCode(int32_t secretCode)
{
    mMapSecretCode = secretCode;
    if (mBundleInterface)
        mBundleInterface->setMapSecretCode(secretCode);
}

void ZQRMapView::setMapServerURL(const std::string& url)
{
    mMapServerURL = url;
    if (mBundleInterface)
        mBundleInterface->setMapServerURL(url);
}

void ZQRMapView::setPromptUserToDownloadMap(bool prompt)
{
    mPromptUserToDownloadMap = prompt;
    if (mBundleInterface)
        mBundleInterface->setPromptUserToDownloadMap(prompt);
}

// A null result covers the case without a bundle interface too.
std::shared_ptr<ZQRMapDescriptor> ZQRMapView::getCachedMapDescriptorWithIdentifier(const std::string& mapHash)
{
    return mBundleInterface ? mBundleInterface->getCachedMapDescriptorWithIdentifier(mapHash) : nullptr;
}

bool ZQRMapView::deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error)
{
    if (!mBundleInterface) {
        // The error pointer is optional; callers that need only the outcome may pass null.
        if (error)
            *error = ZQRError::sdk(1, "No Bundle tool interface");
        return false;
    }
    return mBundleInterface->deleteCachedMapWithIdentifier(mapHash, error);
}

void ZQRMapView::didMoveToWindow()
{
    platform::View::didMoveToWindow();
    // The signal carries true when the view has joined a window and false when it has left one, so
    // rendering can follow the view's visibility.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRSurfaceRenderRequestSignal>(getWindow() != nullptr), this);
}

void ZQRMapView::appearanceDidChange(platform::Appearance::Style previous)
{
    platform::View::appearanceDidChange(previous);
    // The theme signal is posted only for a real change of style; a notification that leaves the
    // style the same causes no theme work.
    if (platform::Appearance::current() != previous)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRThemeUpdatedSignal>(), this);
}

// Reads the environment on each call, unlike the resource folder, and treats an empty variable as
// unset.
std::string ZQRMapView::defaultMapServerURL()
{
    const char* configured = std::getenv("QX_MAP_SERVER_URL");
    if (configured && *configured)
        return configured;
    return "https://maps.qxmap.example/";
}

// The folder is checked once. If it is missing at the first call, the empty result stays for the
// life of the process, and createMachine() then builds nothing.
const std::string& ZQRMapView::getBundle()
{
    static const std::string bundle = existingFolder(resourceFolder() + "/Quistrel.bundle");
    return bundle;
}

// Falls back to the resource folder itself when there is no separate strings bundle, so the string
// table always has a folder name to load from.
const std::string& ZQRMapView::bundleForStrings()
{
    static const std::string bundle = [] {
        std::string strings = existingFolder(resourceFolder() + "/QuistrelStrings.bundle");
        return strings.empty() ? resourceFolder() : strings;
    }();
    return bundle;
}

std::string ZQRMapView::localizedString(const std::string& key, const std::string& defaultValue)
{
    // The table is read again only when the preferred languages change.
    static std::mutex mutex;
    static std::vector<std::string> languages;
    static platform::StringsTable table;
    static bool loaded = false;
    std::vector<std::string> preferred = platform::preferredLanguages();
    // Guards the three statics above. It is held through the lookup as well, since another thread
    // could otherwise replace the table while it is being read.
    std::lock_guard<std::mutex> lock(mutex);
    // The flag is needed besides the comparison: with an empty list of preferred languages the two
    // lists would match at once, and the table would not be loaded at all.
    if (!loaded || preferred != languages) {
        table = platform::StringsTable::load(bundleForStrings(), "Quistrel", preferred);
        languages = std::move(preferred);
        loaded = true;
    }
    return table.localizedString(key, defaultValue);
}

std::string ZQRMapView::getVersion()
{
    return "1.27.3";
}

// The engine's minimum is returned only if comparing it with the floor gives 1; equal versions and
// other results give the floor. An engine minimum of "2.1.3" therefore yields the floor, which is
// the same text.
std::string ZQRMapView::minDataSDKVersionFor(const std::string& engineMinimum)
{
    static const std::string floor = "2.1.3";
    return ZQRVersionUtils::compareVersions(engineMinimum, floor) == 1 ? engineMinimum : floor;
}

std::string ZQRMapView::getMinDataSDKVersion()
{
    return minDataSDKVersionFor(QxEngine::getMinDataVersion());
}

std::string ZQRMapView::getDataSDKVersion()
{
    return QxEngine::getDataVersion();
}
