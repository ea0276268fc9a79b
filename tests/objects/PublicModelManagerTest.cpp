/*
 * Checks which bytes the model manager turns into geometries and what the resulting scene node
 * carries. The helpers make the input on the spot: a small scene is serialized with the viewer's
 * own archive manager, and the resulting string is wrapped in a binary buffer. The test feeds
 * those buffers to the manager and follows each geometry down to its spatial, whose tags and query
 * context are looked up in the viewer's tag map.
 */
#include "support/TestEngine.h"

#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "foundation/QxBinaryBuffer.h"
#include "geometry/Qx3DModuleImpl.h"
#include "objects/QxIGeometry.h"
#include "objects/QxQueryContext.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer> bytesOf(const std::string& text)
{
    // The buffer gets a heap copy of exactly the text's length, without a terminating zero, so
    // embedded zero bytes survive. Empty text still gives a real buffer of size 0, a different
    // case from a null buffer.
    char* data = new char[text.size()];
    text.copy(data, text.size());
    return QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer>(
        new QxEngine::QxBinaryBuffer(data, static_cast<unsigned>(text.size()), true));
}

std::string archiveOf(QxEngine::QxViewer& viewer, QxObject* object)
{
    std::ostringstream stream;
    // A failed serialization is recorded but does not stop the test, since a function returning a
    // value cannot use the ASSERT macros.
    EXPECT_TRUE(viewer.getArchiveManager()->serialize(object, stream, "bin"));
    return stream.str();
}

} // namespace

// A node archive becomes a geometry of type 0 owning the node, found by queries through its class names and,
// with an id, its "ID"; only a geometry with an id selects a place when tapped. A bare model, bytes that are
// no archive, a null buffer and a manager without engine give nothing.
TEST(PublicModelManager, CreatesGeometriesFromNodeArchivesOnly)
{
    // Declared before the module that takes its address, so it is destroyed after it.
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    Qx3DModule::Qx3DModuleImpl module(&engine.engine());
    Qx3DModule::QxModelManager* models = module.getModelManager();
    ASSERT_EQ(models, module.getModelManager());
    QxSpatialTagMap& tags = *engine.viewer().getTagMap();

    QxRefPtr<QxNode> node(new QxNode());
    node->addChild(new QxVisual(new QxModel()));
    const std::string nodeArchive = archiveOf(engine.viewer(), node.get());
    QxRefPtr<QxModel> bare(new QxModel());
    const std::string modelArchive = archiveOf(engine.viewer(), bare.get());

    for (const std::string id : {"", "kiosk"}) {
        QxEngine::QxRefPtr<Qx3DModule::QxIGeometry> geometry = models->createModel(bytesOf(nodeArchive), id);
        ASSERT_NE(geometry, nullptr) << id;
        EXPECT_EQ(geometry->getType(), 0);
        EXPECT_EQ(geometry->getID(), id);
        EXPECT_EQ(geometry->getNotifyPOISelectedOnClick(), !id.empty());
        QxSpatial* spatial = geometry->getPrivate()->getNode();
        ASSERT_NE(spatial, nullptr);
        EXPECT_NE(spatial->asNode(), nullptr);
        EXPECT_EQ(spatial->hasTag(tags.getOrCreateTag("notifypoiselectedonclick")), !id.empty());
        const QxSpatialContext* context = spatial->getContext(tags.getOrCreateTag("query"));
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->asQueryContext(), nullptr);
        const QxQueryContext::Attributes& attributes = context->asQueryContext()->getAttributes();
        // Two entries are the class names checked below; "kiosk" adds the third.
        EXPECT_EQ(attributes.size(), id.empty() ? 2u : 3u);
        EXPECT_EQ(attributes.count("Qx3DModule::QxIGeometry"), 1u);
        EXPECT_EQ(attributes.count("QxEngine::QxSpatial"), 1u);
    }
    EXPECT_NE(models->createModel(bytesOf(nodeArchive)), nullptr);

    EXPECT_EQ(models->createModel(bytesOf(modelArchive), "m"), nullptr);
    EXPECT_EQ(models->createModel(bytesOf("certainly not an archive"), "g"), nullptr);
    // The first half of a good archive starts with valid bytes, so the failure comes from its
    // early end.
    EXPECT_EQ(models->createModel(bytesOf(nodeArchive.substr(0, nodeArchive.size() / 2)), "cut"), nullptr);
    EXPECT_EQ(models->createModel(QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer>(), "null"), nullptr);
    EXPECT_EQ(models->createModel(bytesOf(""), "empty"), nullptr);

    Qx3DModule::QxModelManager unbound;
    EXPECT_EQ(unbound.createModel(bytesOf(nodeArchive), "x"), nullptr);
    Qx3DModule::Qx3DModuleImpl detached;
    EXPECT_EQ(detached.getModelManager()->createModel(bytesOf(nodeArchive)), nullptr);
    // Comparing addresses shows that both modules return the same string object, not just equal
    // text.
    EXPECT_EQ(&module.getName(), &detached.getName());
    EXPECT_EQ(module.getName(), "3D");
}
