/*
 * Writes a visual with two render batches to the binary archive format, reads it back and checks
 * which render bin it lands in. Each case builds its own viewer, technique library, host and
 * archive manager; the host gives the manager access to both the library and the viewer's bins. A
 * visual that blends, through a batch's own instance or through the shared technique, must come
 * back with a render context for the transparent bin, and one that does not must come back without
 * a context.
 */
#include "support/EngineArchive.h"

#include "application/QxViewer.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxStateSet.h"

#include <gtest/gtest.h>

namespace {

// The archive manager's host is a real viewer, as when the engine reads its scenes: visuals find its bins.
class ViewerHost : public TechniqueHost
{
public:
    ViewerHost(QxRenderingTechniqueLibrary* library, QxEngine::QxViewer* viewer)
        : TechniqueHost(library), mViewer(viewer)
    {}
    QxRenderBinRegistry* getRenderBinRegistry() override { return mViewer->getRenderBins(); }

private:
    // Not owned: the viewer must outlive the host, which the test ensures by declaring the viewer
    // first.
    QxEngine::QxViewer* mViewer;
};

} // namespace

TEST(VisualArchive, AVisualThatBlendsIsReadIntoTheTransparentBin)
{
    struct Case
    {
        const char* what;
        bool techniqueBlends;
        bool instanceBlends;
        bool transparent;
    };
    const Case cases[] = {
        {"no blending", false, false, false},
        {"blending on the batch's own pass", false, true, true},
        {"blending inherited from the technique", true, false, true},
    };
    for (const Case& c : cases) {
        QxEngine::QxViewer viewer;
        QxSpatialTagMap tags;
        QxRenderingTechniqueLibrary techniques;
        ViewerHost host(&techniques, &viewer);
        QxArchiveManager manager(&tags, &host, 2);

        QxRefPtr<QxStateSet> pass(new QxStateSet());
        // Both batches use technique "t", so this setting reaches both of them, while the instance
        // setting further down touches only the second.
        pass->editBlendState()->setEnabled(c.techniqueBlends);
        techniques.getOrCreateTechnique("t")->setPassStateSet(0, pass.get());
        QxRefPtr<QxModel> model(new QxModel());
        // An archive holds no batch without a geometry.
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
        QxRefPtr<QxGeometry> geometry(new QxGeometry(
            QxGeometry::eTriangles, new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageStatic), nullptr));
        // The batch that may blend is the second: any batch decides.
        QxRefPtr<QxRenderBatch> first(new QxRenderBatch(geometry.get()));
        first->setTechnique(techniques.createInstance("t"));
        model->addRenderBatch(first.get());
        QxRefPtr<QxRenderBatch> batch(new QxRenderBatch(geometry.get()));
        QxRefPtr<QxRenderingTechniqueInstance> instance(techniques.createInstance("t"));
        // The instance's blend state is only touched to switch it on. Writing false here would put
        // an explicit value over the one inherited from the technique, and the third case would no
        // longer test inheritance.
        if (c.instanceBlends)
            instance->getPassStateSet(0)->editBlendState()->setEnabled(true);
        batch->setTechnique(instance.get());
        model->addRenderBatch(batch.get());
        QxRefPtr<QxVisual> written(new QxVisual(model.get()));

        std::ostringstream out;
        ASSERT_TRUE(manager.serialize(written.get(), out, "bin")) << c.what;
        std::istringstream in(out.str());
        QxRefPtr<QxObject> object = manager.deserialize(in, "bin");
        ASSERT_TRUE(object) << c.what;
        QxVisual* read = static_cast<QxSpatial*>(object.get())->asVisual();
        ASSERT_TRUE(read) << c.what;
        const QxRenderContext* context = read->getRenderContext();
        if (c.transparent) {
            ASSERT_TRUE(context) << c.what;
            // Bins are compared by address, so the manager must have found its bin in this very
            // viewer's registry, through the host.
            EXPECT_EQ(context->getRenderBin(), viewer.getRenderBins()->getBin("transparent")) << c.what;
        } else {
            EXPECT_EQ(context, nullptr) << c.what << ": the render context is left alone";
        }
    }
}
