/*
 * Switches the viewer from one configured dataset to another. Loading builds the layers and hangs
 * their nodes under the scene root, holds them to one common projection, then applies camera,
 * states, clear colour and clip distances. A second stage, posted as a task, creates the overlays
 * and starts the load threads. Unloading takes both stages down and also runs at the start of a
 * load while a dataset is still selected. The projection made during loading decides whether an
 * extent is available.
 */
#include "application/QxViewerDataset.h"

#include "application/QxRenderOptions.h"
#include "application/QxSkyBox.h"
#include "application/QxViewer.h"
#include "application/QxViewerNotifications.h"
#include "application/QxViewerStatistics.h"
#include "application/QxViewerTask.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLayerDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBound.h"
#include "camera/QxCameraElement.h"
#include "camera/QxViewVolume.h"
#include "classes/QxClassType.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPosition.h"
#include "foundation/QxStringToolbox.h"
#include "geometry/QxModelManager.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "loadthreads/QxPendingTaskQueue.h"
#include "overlays/QxOverlayImage.h"
#include "positions/QxProjectionXform.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "textures/QxTextureLibrary.h"
#include "threads/QxThreadRole.h"
#include "tiles/QxQuadtreeLayout.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace QxEngine {

namespace {

// Toward zero, saturated at the int32 range; not a number gives 0.
int32_t truncatedToInt32(float value)
{
    // A NaN is the one value unequal to itself. It would pass both range tests below and reach a
    // cast whose result is undefined.
    if (!(value == value))
        return 0;
    // 2147483648 is exact as a float, while the int32 maximum 2147483647 is not. The next float
    // below is 2147483520, so whatever passes this test fits.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// "key=value" pairs joined by "&". False for a piece without exactly one "=" or a repeated key.
bool parseDescriptor(const std::string& descriptor, std::map<std::string, std::string>& pairs)
{
    size_t start = 0;
    while (true) {
        const size_t end = descriptor.find('&', start);
        // For "name=utm&zone=32" the first pass takes 8 characters, "name=utm"; the second starts
        // at 9, finds no "&" and takes the rest. An empty descriptor or a trailing "&" yields an
        // empty piece, which fails for lack of "=".
        const std::string piece = descriptor.substr(start, end == std::string::npos ? end : end - start);
        const size_t equals = piece.find('=');
        if (equals == std::string::npos || piece.find('=', equals + 1) != std::string::npos)
            return false;
        // emplace does not overwrite, so on a repeated key the first value stays in the map and
        // the parse fails.
        if (!pairs.emplace(piece.substr(0, equals), piece.substr(equals + 1)).second)
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The projection descriptor of a simple or terrain layer laid out in a quadtree; "" for any other layer.
std::string projectionDescriptorOf(QxLayer& layer)
{
    const QxClassType* type = layer.getType();
    if (!type->isKindOf("QxSimpleLayer") && !type->isKindOf("QxTerrainLayer"))
        return std::string();
    QxSpatialLayout* layout = layer.editSpatialLayout();
    // The static_cast below is unchecked and relies on this type test.
    if (!layout || !layout->getType()->isKindOf("QxQuadtreeLayout"))
        return std::string();
    return static_cast<QxQuadtreeLayout*>(layout)->getProjectionDescriptor();
}

} // namespace

// What the first layer with a named projection asked for; later layers are compared with it.
struct QxViewerDataset::ProjectionSettings
{
    bool mSet = false;
    std::string mName;
    double mXOffset = 0.0;
    double mYOffset = 0.0;
    unsigned mZone = 0;
    bool mNorth = false;
};

QxViewerDataset::QxViewerDataset(QxViewer& viewer, QxViewerNotifications& notifications, QxViewVolume& volume)
    : mViewer(viewer), mNotifications(notifications), mVolume(volume)
{}

QxViewerDataset::~QxViewerDataset() = default;

// Returns 0 or a viewer error code. The first descriptor with a name fills settings, and later
// ones must match it. An empty descriptor or one without a name sets no constraint, but a
// malformed one is an archive error.
int QxViewerDataset::checkProjection(const std::string& descriptor, ProjectionSettings& settings)
{
    if (descriptor.empty())
        return 0;
    std::map<std::string, std::string> pairs;
    if (!parseDescriptor(descriptor, pairs))
        return QxViewer::eArchiveError;
    auto name = pairs.find("name");
    if (name == pairs.end())
        return 0;
    ProjectionSettings layer;
    layer.mSet = true;
    layer.mName = name->second;
    // A missing offset counts as 0, so a layer without "xoffset" agrees with one that says
    // "xoffset=0".
    layer.mXOffset = pairs.count("xoffset") ? std::strtod(pairs["xoffset"].c_str(), nullptr) : 0.0;
    layer.mYOffset = pairs.count("yoffset") ? std::strtod(pairs["yoffset"].c_str(), nullptr) : 0.0;
    // For other projections zone and north keep their defaults, even if the descriptor gives them.
    if (layer.mName == "utm") {
        layer.mZone = pairs.count("zone") ? unsigned(std::strtoul(pairs["zone"].c_str(), nullptr, 10)) : 0u;
        layer.mNorth = pairs.count("north") && QxStringToolbox::toBool(pairs["north"]);
    }
    if (!settings.mSet) {
        settings = layer;
        return 0;
    }
    // The tolerance is absolute: offsets of 500000 and 500000.0000005 agree, 500000 and 500000.001
    // do not.
    const bool same = layer.mName == settings.mName && std::fabs(layer.mXOffset - settings.mXOffset) <= 1e-6 &&
                      std::fabs(layer.mYOffset - settings.mYOffset) <= 1e-6 &&
                      (layer.mName != "utm" || (layer.mZone == settings.mZone && layer.mNorth == settings.mNorth));
    return same ? 0 : QxViewer::eProjectionMismatch;
}

// Returns 0 or a viewer error code. A failure after the selection leaves the dataset selected and
// the nodes attached so far in place; the unload at the start of the next load clears them.
int QxViewerDataset::load(unsigned index)
{
    QX_ASSERT_MAIN_THREAD();
    mViewer.getStatistics()->makeCurrent();
    QxConfig* config = mViewer.getConfig();
    // Tested before anything is unloaded, so a bad index leaves the current dataset as it is.
    if (!config || index >= unsigned(config->getNumberOfDatasets()))
        return QxViewer::eInvalidDatasetIndex;
    // Must precede the new selection, because unload ends by setting the selection to -1.
    if (config->hasSelectedDataset())
        unload();
    config->setSelectedDataset(int(index));
    mNotifications.notify(QxViewer::eDatasetLoading);

    ProjectionSettings projection;
    bool added = false;
    QxNode* root = mViewer.getSceneRoot();
    const std::vector<QxLayerDescription>& layers = config->getSelectedDataset().mLayers;
    // Pairs each layer with its description for the model pass below. The description pointers
    // refer into the config's own list, which must not change meanwhile.
    std::vector<std::pair<QxLayer*, const QxLayerDescription*>> created;
    for (const QxLayerDescription& description : layers) {
        QxLayer* layer = createLayer(description);
        if (!layer)
            continue;
        created.emplace_back(layer, &description);
        // Runs before the node is attached, so a layer with a conflicting projection never enters
        // the scene.
        if (const int error = checkProjection(projectionDescriptorOf(*layer), projection))
            return error;
        if (QxNode* node = layer->editNode()) {
            root->addChild(node);
            added = true;
        } else {
            QxLogStream message = mViewer.getLogger()->log(2);
            message << "Dataset \"" << config->getSelectedDataset().mName << "\", skipped layer \""
                    << description.mName << "\" of type \"" << description.mType << "\": it has no node";
            message.flush();
        }
    }
    // Counts attached nodes, not created layers: if two of three descriptions fail and the third
    // layer has no node, the load ends here.
    if (!added) {
        QxLogStream message = mViewer.getLogger()->log(2);
        message << "Dataset \"" << config->getSelectedDataset().mName << "\" has no valid layer (of "
                << layers.size() << " described)";
        message.flush();
        return QxViewer::eNoValidLayer;
    }
    if (projection.mSet) {
        mProjection = new QxProjectionXform();
        mProjection->createProjection(projection.mName, int(projection.mZone), projection.mNorth,
                                      projection.mXOffset, projection.mYOffset);
    }
    // Only now: a model placed by latitude and longitude goes through the dataset's projection, which
    // the layers above had to be made for.
    for (const auto& [layer, description] : created)
        layer->loadModels(description->mNode);
    // Needs the projection, and the attached nodes when the dataset sets no limits.
    computeExtent();

    const QxConfigDataset& dataset = config->getSelectedDataset();
    QxCameraElement::apply(dataset.mNode.select("./camera"), mProjection.get(), mViewer.getCamera());
    QxXmlNode states = dataset.mNode.select("./stateset/state");
    // Without any state element the render options are left untouched.
    if (states.hasNext()) {
        ::QxRefPtr<QxStateSet> stateSet = new QxStateSet();
        QxRenderingTechniqueLibrary().readStates(stateSet.get(), states);
        mViewer.getRenderOptions()->applyStateSet(*stateSet, *root);
    }
    mViewer.getRenderer()->setClearColor(dataset.mClearColor);
    mVolume.setLimits(dataset.mMinNearDistance, dataset.mMaxFarDistance, dataset.mFarToNearRatio);

    mNotifications.holdRedrawNotifications();
    mNotifications.notify(QxViewer::eDatasetLoaded);
    mNotifications.releaseRedrawNotifications();

    // The task captures this, so the handle is kept for unload to cancel it.
    mSceneTask = new QxViewerTask([this] { runSceneTask(); });
    mViewer.postTask(mSceneTask);
    return 0;
}

// Returns null after logging the reason, and load goes on with the next description. A dataset
// must be selected, as the message names it.
QxLayer* QxViewerDataset::createLayer(const QxLayerDescription& description)
{
    std::string failure;
    QxArchiveManager* archives = mViewer.getArchiveManager();
    QxLayer* layer = archives->getLayerRegistry()->createLayer(description, archives, &failure);
    if (!layer) {
        QxLogStream message = mViewer.getLogger()->log(2);
        message << "Dataset \"" << mViewer.getConfig()->getSelectedDataset().mName << "\", skipped " << failure;
        message.flush();
    }
    return layer;
}

// Second stage of a load. The ready flag is set before the last notification, so a listener called
// from it finds the flag already true.
void QxViewerDataset::runSceneTask()
{
    mNotifications.notify(QxViewer::eDatasetSceneLoading);
    createOverlays();
    mViewer.getLoadThreads()->start(mViewer.getConfig());
    mSceneReady = true;
    mNotifications.notify(QxViewer::eDatasetSceneLoaded);
}

void QxViewerDataset::createOverlays()
{
    const QxConfigDataset& dataset = mViewer.getConfig()->getSelectedDataset();
    if (dataset.mHasSky) {
        // Assignment alone would build the new sky box while the old one still exists; the reset
        // destroys the old one first.
        mSkyBox.reset();
        mSkyBox = std::make_unique<QxSkyBox>(mViewer, *mViewer.getRenderer());
    }
    if (dataset.mHasBackground && !mBackground)
        mBackground = std::make_unique<QxOverlayImage>(mViewer, "background");
    if (dataset.mHasForeground && !mForeground)
        mForeground = std::make_unique<QxOverlayImage>(mViewer, "foreground");
}

void QxViewerDataset::releaseOverlays()
{
    mSkyBox.reset();
    mBackground.reset();
    mForeground.reset();
}

// Only sets the flag; the work waits for updateOverlays. Either image may be null, and the sky box
// takes no part.
void QxViewerDataset::markOverlaysDirty()
{
    for (QxOverlayImage* image : {mBackground.get(), mForeground.get()})
        if (image)
            image->setDirty();
}

void QxViewerDataset::updateOverlays()
{
    for (QxOverlayImage* image : {mBackground.get(), mForeground.get()})
        if (image && image->isDirty())
            image->update();
}

void QxViewerDataset::unload()
{
    QX_ASSERT_MAIN_THREAD();
    mViewer.getStatistics()->makeCurrent();
    mNotifications.notify(QxViewer::eDatasetUnloading);
    // Cancelled first, so that a scene task still waiting cannot create overlays and start the
    // load threads after the teardown.
    mViewer.getPendingTasks()->cancel(mSceneTask.get());
    mSceneTask = nullptr;
    mProjection = nullptr;
    mViewer.getTextureLibrary()->removeTextures("dataset");
    mViewer.getModelManager()->unload("dataset");
    QxArchiveManager* archives = mViewer.getArchiveManager();
    // Joined before the layers go: no load request runs on a layer being unloaded.
    mViewer.getLoadThreads()->stop();
    archives->clearLoadedQueue();
    // Takes every layer node apart, detaches it from the root and drops the layers.
    archives->getLayerRegistry()->clear();
    releaseOverlays();
    archives->createResourceAccessRegistry();
    if (QxConfig* config = mViewer.getConfig())
        config->setSelectedDataset(-1);
    mSceneReady = false;
    mNotifications.notify(QxViewer::eDatasetUnloaded);
}

// Fills the extent as minimum x, maximum x, minimum y, maximum y when the dataset has limits;
// otherwise the root's world bound supplies it. Without a projection, or without a bound, it stays
// zero.
void QxViewerDataset::computeExtent()
{
    std::fill(std::begin(mExtent), std::end(mExtent), 0);
    if (!mProjection)
        return;
    const QxConfigDataset& dataset = mViewer.getConfig()->getSelectedDataset();
    if (dataset.mHasLimits) {
        // A corner the projection cannot take keeps its raw latitude and longitude.
        QxVector<3, float> low, high;
        try2convertLatLongHeightToXYZ(
            mProjection.get(), QxPosition(dataset.mMinLongitude, dataset.mMinLatitude, dataset.mMinHeight), low);
        try2convertLatLongHeightToXYZ(
            mProjection.get(), QxPosition(dataset.mMaxLongitude, dataset.mMaxLatitude, dataset.mMaxHeight), high);
        // The heights go into the conversion, but the resulting third component is dropped.
        // Truncation is toward zero, so 1000.7 becomes 1000 and -20.9 becomes -20.
        const float values[4] = {low[0], high[0], low[1], high[1]};
        for (int i = 0; i < 4; ++i)
            mExtent[i] = truncatedToInt32(values[i]);
        return;
    }
    QxNode* root = mViewer.getSceneRoot();
    // Brings the bound up to date with the nodes load has just attached.
    root->updateWorldBound();
    if (const QxBound* bound = root->getWorldBound())
        bound->getRect2D(mExtent);
}

// Null after unload, and also when no layer of the dataset names a projection.
const QxIProjectionXform* QxViewerDataset::getProjection() const
{
    return mProjection.get();
}

// Null without a projection, which tells a missing extent from one of zeros. The pointer refers to
// the member array, whose values the next load overwrites.
const int32_t* QxViewerDataset::getExtent() const
{
    return mProjection ? mExtent : nullptr;
}

} // namespace QxEngine
