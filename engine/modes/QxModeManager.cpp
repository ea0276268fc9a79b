/*
 * Keeps modes by name and decides when the current one's hooks run. The current mode is stored as
 * a name and looked up on every use, so unregistering it simply makes that lookup give null. Both
 * setMode and the dataset-loaded notification activate it; the configuration pointer kept by
 * notify tells setMode whether a dataset is selected.
 */
#include "modes/QxModeManager.h"

#include "application/loading/QxConfig.h"
#include "hosts/QxSceneHost.h"
#include "modes/QxModeHandler.h"

namespace QxEngine {

QxModeManager::~QxModeManager()
{
    for (auto& [name, entry] : mModes) {
        if (!entry.mBorrowed)
            delete entry.mMode;
    }
}

bool QxModeManager::registerMode(const std::string& name, QxModeHandler* mode, bool borrowed)
{
    if (!mode || name.empty() || mModes.count(name))
        return false;
    mModes.emplace(name, Entry{mode, borrowed});
    return true;
}

QxModeHandler* QxModeManager::unregisterMode(const std::string& name)
{
    auto found = mModes.find(name);
    if (found == mModes.end())
        return nullptr;
    QxModeHandler* mode = found->second.mMode;
    mModes.erase(found);
    return mode;
}

QxModeHandler* QxModeManager::getMode(const std::string& name) const
{
    auto found = mModes.find(name);
    return found == mModes.end() ? nullptr : found->second.mMode;
}

bool QxModeManager::setMode(const std::string& name, void* argument)
{
    QxModeHandler* mode = getMode(name);
    if (!mode)
        return false;
    if (QxModeHandler* current = getCurrentMode())
        current->deactivate();
    // Changed after deactivate(), since getCurrentMode() finds the outgoing mode through this
    // name.
    mCurrentModeName = name;
    // Without a selected dataset the argument is dropped: the later activation from notify passes
    // null.
    if (mConfig && mConfig->hasSelectedDataset())
        mode->activate(argument);
    return true;
}

void QxModeManager::notify(unsigned code, QxSceneHost* viewer)
{
    if (code == QxSceneHost::eConfigurationLoaded) {
        mConfig = viewer ? viewer->getConfig() : nullptr;
    } else if (code == QxSceneHost::eConfigurationUnloaded) {
        mConfig = nullptr;
    } else if (code == QxSceneHost::eDatasetLoaded) {
        if (QxModeHandler* current = getCurrentMode())
            current->activate(nullptr);
    }
}

} // namespace QxEngine
