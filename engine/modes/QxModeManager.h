#pragma once

#include "hosts/QxIViewerListener.h"

#include <map>
#include <string>

class QxConfig;

namespace QxEngine {

class QxModeHandler;

// The engine's named modes and the current one, embedded in the engine context. A mode is activated only
// once a dataset can be shown: setMode before that makes it current without activating it, and the
// dataset-loaded notification (11) activates the current mode with null. The context registers the manager with
// its viewer for 5 (which tells it the configuration) and 11. Main thread only.
class QxModeManager : public QxIViewerListener
{
public:
    QxModeManager() = default;
    QxModeManager(const QxModeManager&) = delete;
    QxModeManager& operator=(const QxModeManager&) = delete;
    // Deletes the modes it owns.
    ~QxModeManager() override;

    // False, with nothing changed, for a null mode or an empty or taken name (the caller keeps the mode).
    // A borrowed mode stays its caller's; any other is owned by the manager from now on. The mode is not
    // activated.
    bool registerMode(const std::string& name, QxModeHandler* mode, bool borrowed);
    // Removes the name and hands its mode back (not deleted, not deactivated), or null. The current name stays,
    // even when it named this mode: no mode is then current in effect.
    QxModeHandler* unregisterMode(const std::string& name);
    QxModeHandler* getMode(const std::string& name) const;
    // The mode registered under the current name, or null.
    QxModeHandler* getCurrentMode() const { return getMode(mCurrentModeName); }
    // Empty while none was set.
    const std::string& getCurrentModeName() const { return mCurrentModeName; }
    // For a registered name: the current mode is deactivated (also when it is the one named), the name
    // becomes current and, when the configuration has a selected dataset, the mode is activated with
    // `argument`. False, with nothing changed, for a name that is not registered.
    bool setMode(const std::string& name, void* argument);

    void notify(unsigned code, QxSceneHost* viewer) override;

private:
    struct Entry
    {
        QxModeHandler* mMode;
        bool mBorrowed;
    };
    std::map<std::string, Entry> mModes;
    std::string mCurrentModeName;
    const QxConfig* mConfig = nullptr;
};

} // namespace QxEngine
