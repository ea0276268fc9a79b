#include "FuzzSceneUse.h"

#include "FuzzArchiveHost.h"
#include "camera/QxCamera2.h"
#include "classes/QxClassType.h"
#include "classes/QxObject.h"
#include "objects/QxVisual.h"
#include "picking/QxIntersectVisitor.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxRenderer.h"
#include "renderer/traversal/QxCullVisitor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatial.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"

namespace {

// Reads every corner it is handed, so that a triangle reaching outside its vertex buffer is seen.
class TriangleReader : public QxIntersectVisitor
{
public:
    TriangleReader() : QxIntersectVisitor(eTraverseAllChildren) {}
    void intersectTriangle(const float* a, const float* b, const float* c) override
    {
        for (int i = 0; i < 3; ++i)
            mSum = mSum + a[i] + b[i] + c[i];
    }
    volatile float mSum = 0.0f;
};

} // namespace

void fuzzUseScene(FuzzArchiveHost& host, QxObject* object)
{
    if (!object || !object->getType()->isKindOf("QxSpatial"))
        return;
    QxRefPtr<QxSpatial> loaded(static_cast<QxSpatial*>(object));
    // Attached under a root of its own, as a layer attaches a tile.
    QxRefPtr<QxNode> root(new QxNode());
    root->addChild(loaded.get());
    QxSpatialTagMap& tags = host.getTagMap();
    QxCamera2* camera = host.getCamera();

    QxRefPtr<QxTransformUpdateVisitor> transforms(new QxTransformUpdateVisitor(tags, false));
    root->accept(*transforms);
    QxRefPtr<QxUpdateVisitor> bounds(new QxUpdateVisitor(tags, camera));
    bounds->beginFrame();
    root->accept(*bounds);

    QxDrawList drawList;
    QxRefPtr<QxCullVisitor> cull(new QxCullVisitor(host.getRenderBinRegistry(), tags, camera, &drawList));
    // Once against the camera's frustum, then once more with every visual kept, so that all of them draw.
    for (bool culling : {true, false}) {
        drawList.clear();
        cull->setCullingEnabled(culling);
        cull->reset(false);
        root->accept(*cull);
        cull->flush();
    }
    QxRenderer& renderer = host.getRenderer();
    renderer.setCamera(camera);
    renderer.startFrame(camera);
    for (const QxRefPtr<QxRenderNode>& item : drawList.getVisuals())
        renderer.renderList(item.get());
    renderer.endFrame();

    QxRefPtr<TriangleReader> triangles(new TriangleReader());
    root->accept(*triangles);
    root->removeChild(loaded.get());
}
