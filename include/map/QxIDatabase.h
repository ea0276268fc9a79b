#pragma once

#include "foundation/QxPosition.h"

#include <string>
#include <vector>

namespace QxEngine {

// One configured dataset as the host sees it: its name and its geographic limits (x the longitude, y the
// latitude, z the height in metres, without a reference system). Limits missing from the configuration
// are the configuration reader's defaults.
struct QxIDatabaseDatasetDescriptor
{
    std::string mName;
    QxPosition mMinLimit;
    QxPosition mMaxLimit;
};

// The engine's entry for taking a configuration ("qx_config.xml") into use and choosing the dataset the map
// shows; the public engine object owns it (QxIEngine::getDatabase). Failures answer false and leave their
// code as the engine's last error (QxIEngine::getLastError, getErrorString): 201 no configuration, 202 no
// dataset of that name, 101 an index past the datasets, or the code the viewer's set-up or dataset load
// returned. Main thread only.
class QxIDatabase
{
public:
    virtual ~QxIDatabase() = default;

    // Sets the configuration up in the viewer; on success the descriptors are those of its datasets, on
    // failure they stay as they were. The option and the text are handed on unchanged.
    virtual bool loadConfiguration(const std::string& path, unsigned option, const std::string& text) = 0;
    // Unloads the viewer's configuration and empties the descriptors.
    virtual void unloadConfiguration() = 0;
    // Loads the first dataset of that name (compared byte for byte).
    virtual bool selectDataset(const std::string& name) = 0;
    // Loads the dataset of that index (the first of its name, when two share one).
    virtual bool selectDataset(unsigned index) = 0;
    // The descriptor of the selected dataset; null without a configuration or a selection. Valid until the
    // descriptors are rebuilt or emptied.
    virtual const QxIDatabaseDatasetDescriptor* getSelectedDataset() = 0;
    virtual const std::vector<QxIDatabaseDatasetDescriptor>& getDatasetDescriptors() const = 0;
};

} // namespace QxEngine
