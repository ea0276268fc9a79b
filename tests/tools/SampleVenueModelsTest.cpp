// The furniture of the sample venue as the engine takes it from the bundle the build generates: the
// configuration's model library holds every model the description uses, read from its compressed archive;
// the floor's layer holds one instance per piece of furniture, standing where the description puts it (the
// configuration places it through the dataset's projection); each building's model stands in the site's
// layer, found by the building's id; and a frame of the start camera draws them all.
// What they look like is in the demo's pictures (tests/data/demo).

#include "QxVenueDescription.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "geometry/QxModelManager.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxNode.h"
#include "scene/QxQuery.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using QxEngine::QxViewer;

namespace {

// Every spatial below `spatial` (itself included) that carries the tag, in traversal order.
void collectTagged(QxSpatial* spatial, const QxSpatialTag& tag, std::vector<QxSpatial*>& found)
{
    if (!spatial)
        return;
    if (spatial->hasTag(tag)) {
        found.push_back(spatial);
        return;
    }
    if (QxNode* node = spatial->asNode())
        for (unsigned i = 0; i < node->getNumChildren(); ++i)
            collectTagged(node->getChild(int(i)), tag, found);
}

bool isBelow(const QxSpatial* spatial, const QxSpatial* ancestor)
{
    for (; spatial; spatial = spatial->getParent())
        if (spatial == ancestor)
            return true;
    return false;
}

} // namespace

TEST(SampleVenueModels, TheLibraryHoldsTheModelsAndTheGroundFloorStandsAndDrawsItsFurniture)
{
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.load(QX_SAMPLE_VENUE, error)) << error;
    const std::vector<std::string> models = venue.getFurnitureModels();
    ASSERT_EQ(models, (std::vector<std::string>{"bench", "kiosk", "tree"}));

    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    application->getEngineContext()->resize(1024, 768);
    QxViewer& viewer = *application->getEngineContext()->getViewer();
    ASSERT_EQ(viewer.setupFromConfiguration(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", 0, ""), 0);

    // Each model decoded from its compressed mesh into something to draw.
    for (const std::string& id : models) {
        SCOPED_TRACE(id);
        QxSpatial* prototype = viewer.getModelManager()->getPrototype(id);
        ASSERT_NE(prototype, nullptr);
        QxVisual* visual = prototype->asVisual();
        ASSERT_NE(visual, nullptr);
        ASSERT_NE(visual->getModel(), nullptr);
        ASSERT_EQ(visual->getModel()->getRenderBatches().size(), 1u);
        const QxGeometry* geometry = visual->getModel()->getRenderBatches()[0]->getGeometry();
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(geometry->getVertexBuffer(), nullptr);
        EXPECT_GT(geometry->getVertexBuffer()->getNbVertices(), 20);
        EXPECT_NE(visual->getModel()->getRenderBatches()[0]->getTechnique(), nullptr);
    }

    ASSERT_EQ(viewer.loadDataset(0), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int counts[4] = {};
    bool loaded = false;
    while (!loaded && std::chrono::steady_clock::now() < deadline) {
        application->update();
        application->render();
        loaded = viewer.isDatasetSceneReady() &&
                 application->getEngineImpl()->isLoaded(counts[0], counts[1], counts[2], counts[3]);
        if (!loaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loaded) << "the venue did not load";

    // The instances of each floor's layer, in the order of its furniture, where the description puts them.
    const QxSpatialTag& modelTag = viewer.getTagMap()->getOrCreateTag("qxmodel");
    std::vector<QxSpatial*> instances;
    size_t furnished = 0;
    for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
        SCOPED_TRACE(floor->mId);
        QxLayer* layer = viewer.getArchiveManager()->getLayerRegistry()->findLayer(floor->mId);
        ASSERT_TRUE(layer && layer->getNode());
        ASSERT_TRUE(isBelow(layer->getNode(), viewer.getSceneRoot()));
        std::vector<QxSpatial*> placed;
        collectTagged(layer->getNode(), modelTag, placed);
        // The site's layer stands the buildings' models after its furniture.
        const size_t buildings = floor == &venue.mSite ? venue.mBuildings.size() : 0;
        ASSERT_EQ(placed.size(), floor->mFurniture.size() + buildings);
        placed.resize(floor->mFurniture.size());
        furnished += placed.empty() ? 0 : 1;
        for (size_t i = 0; i < placed.size(); ++i) {
            const QxVenueDescription::Furniture& furniture = floor->mFurniture[i];
            const QxVec3f at = placed[i]->getWorldTransform().getTranslation();
            EXPECT_NEAR(at[0], furniture.mPosition.mX, 0.01) << "piece " << i;
            EXPECT_NEAR(at[1], furniture.mPosition.mY, 0.01) << "piece " << i;
            EXPECT_NEAR(at[2], floor->mElevation, 0.01) << "piece " << i;
            // Standing on the floor, drawn at its scale.
            ASSERT_TRUE(placed[i]->getWorldBound() && placed[i]->getWorldBound()->isValid()) << "piece " << i;
            QxBoundingBox box;
            placed[i]->getWorldBound()->expandBox(box);
            EXPECT_NEAR(box.getMin()[2], floor->mElevation, 0.01) << "piece " << i;
            EXPECT_GT(box.getMax()[2] - box.getMin()[2], furniture.mScale * 0.8) << "piece " << i;
            instances.push_back(placed[i]);
        }
    }
    EXPECT_EQ(furnished, 1u) << "the ground floor alone is furnished";
    ASSERT_EQ(instances.size(), 9u);

    // The start camera's frame draws a visual of every instance.
    std::set<const QxSpatial*> drawn;
    for (const QxRefPtr<QxRenderNode>& visual : viewer.getRenderQueue().getVisuals())
        for (const QxSpatial* instance : instances)
            if (isBelow(QxSpatial::fromRenderNode(visual.get()), instance))
                drawn.insert(instance);
    EXPECT_EQ(drawn.size(), instances.size());

    // Each building's model is found by its "ID", the building's id: its walls stand on its footprint from
    // its ground floor's slab to over its highest slab, and the start camera's frame draws them.
    ASSERT_TRUE(venue.mHasSite);
    for (const QxVenueDescription::Building& building : venue.mBuildings) {
        SCOPED_TRACE(building.mId);
        QxEngine::QxQuery query;
        query.where("ID", QxEngine::QxQuery::eEqual, building.mId);
        const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> found =
            application->getEngineImpl()->query(query);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_NE(found.front()->getPrivate(), nullptr);
        const QxSpatial* model = found.front()->getPrivate()->getNode();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->getWorldBound() && model->getWorldBound()->isValid());
        QxBoundingBox box;
        model->getWorldBound()->expandBox(box);
        EXPECT_NEAR(box.getMin()[0], building.mOutline.mMinX, 0.01);
        EXPECT_NEAR(box.getMax()[0], building.mOutline.mMaxX, 0.01);
        EXPECT_NEAR(box.getMin()[1], building.mOutline.mMinY, 0.01);
        EXPECT_NEAR(box.getMax()[1], building.mOutline.mMaxY, 0.01);
        EXPECT_NEAR(box.getMin()[2], building.getGroundFloor().mElevation, 0.01);
        EXPECT_GT(box.getMax()[2], building.getTopElevation());
        bool modelDrawn = false;
        for (const QxRefPtr<QxRenderNode>& visual : viewer.getRenderQueue().getVisuals())
            modelDrawn = modelDrawn || isBelow(QxSpatial::fromRenderNode(visual.get()), model);
        EXPECT_TRUE(modelDrawn);
    }
}
