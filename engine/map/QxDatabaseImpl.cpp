/*
 * Carries out the public database operations on the engine's viewer and keeps a descriptor for
 * each dataset of the configuration. loadConfiguration fills mDescriptors in the configuration's
 * order, and getSelectedDataset relies on that order to turn the selected index into a descriptor.
 * Error codes go to the engine as its last error, while the return values just tell success from
 * failure.
 */
#include "map/QxDatabaseImpl.h"

#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"

namespace QxEngine {

namespace {

constexpr int mscNoConfiguration = 201;
constexpr int mscNoSuchDataset = 202;

// The limits take longitude as the first coordinate, latitude as the second and height as the
// third.
QxIDatabaseDatasetDescriptor describe(const QxConfigDataset& dataset)
{
    QxIDatabaseDatasetDescriptor descriptor;
    descriptor.mName = dataset.mName;
    descriptor.mMinLimit = QxPosition(dataset.mMinLongitude, dataset.mMinLatitude, double(dataset.mMinHeight));
    descriptor.mMaxLimit = QxPosition(dataset.mMaxLongitude, dataset.mMaxLatitude, double(dataset.mMaxHeight));
    return descriptor;
}

} // namespace

void QxDatabaseImpl::fail(int code)
{
    if (mEngine)
        mEngine->setLastError(code);
}

bool QxDatabaseImpl::loadConfiguration(const std::string& path, unsigned option, const std::string& text)
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    if (!viewer)
        return false;
    // Zero means success; another result is passed on unchanged as the engine's last error.
    const int result = viewer->setupFromConfiguration(path, int(option), text);
    if (result != 0) {
        fail(result);
        return false;
    }
    // Rebuilt from index 0 upwards, so that a descriptor's place in the list equals its dataset's
    // index in the configuration.
    mDescriptors.clear();
    if (const QxConfig* config = viewer->getConfig())
        for (int index = 0; index < config->getNumberOfDatasets(); ++index)
            mDescriptors.push_back(describe(config->getDataset(index)));
    return true;
}

void QxDatabaseImpl::unloadConfiguration()
{
    if (QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr)
        viewer->unloadConfiguration();
    mDescriptors.clear();
}

bool QxDatabaseImpl::selectDataset(const std::string& name)
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    if (!config) {
        fail(mscNoConfiguration);
        return false;
    }
    // Names are compared exactly, and the first match is loaded; its result ends the search even
    // when loading fails.
    for (int index = 0; index < config->getNumberOfDatasets(); ++index) {
        if (config->getDataset(index).mName != name)
            continue;
        const int result = viewer->loadDataset(unsigned(index));
        if (result != 0)
            fail(result);
        return result == 0;
    }
    fail(mscNoSuchDataset);
    return false;
}

bool QxDatabaseImpl::selectDataset(unsigned index)
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    if (!config) {
        fail(mscNoConfiguration);
        return false;
    }
    // Checked before getDataset is called, so an index equal to the count is already refused.
    if (index >= unsigned(config->getNumberOfDatasets())) {
        fail(QxViewer::eInvalidDatasetIndex);
        return false;
    }
    return selectDataset(config->getDataset(int(index)).mName);
}

// The pointer leads into mDescriptors, so it stays valid until a configuration is loaded or
// unloaded.
const QxIDatabaseDatasetDescriptor* QxDatabaseImpl::getSelectedDataset()
{
    QxViewer* viewer = mEngine ? mEngine->getViewer() : nullptr;
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    if (!config || !config->hasSelectedDataset())
        return nullptr;
    // A negative index turns into a huge size_t and fails the bounds test below, which gives null.
    const auto index = size_t(config->getSelectedDatasetIndex());
    return index < mDescriptors.size() ? &mDescriptors[index] : nullptr;
}

} // namespace QxEngine
