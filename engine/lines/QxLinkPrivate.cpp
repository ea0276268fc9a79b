/*
 * Draws a link as a flat band of four vertices between two positions, attached directly to the
 * scene root. The constructor builds it once, and an updater, called for updates and bounds, is
 * given a pointer back to this object. Releasing the band cuts that pointer, detaches the visual
 * and stops listening to the viewer; it happens on destruction or when the configuration unloads,
 * after which the link stays empty. The visual and the viewer are set and cleared together, which
 * the visibility code relies on.
 */
#include "lines/QxLinkPrivate.h"

#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "lines/QxLinkUpdater.h"
#include "objects/QxLinkDescriptor.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxITexture.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxDetachSpatialTask.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureSampler.h"
#include "threads/QxThreadRole.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int scVertexCount = 4;

// Times 255 and truncated; values outside the byte (and NaN) stop at its ends instead of overflowing.
std::uint8_t toByte(float component)
{
    // 0.5 gives 127.5 and is stored as 127. NaN fails the first comparison and becomes 0.
    const float scaled = component * 255.0f;
    return scaled > 0.0f ? (scaled < 255.0f ? static_cast<std::uint8_t>(scaled) : 255) : 0;
}

void writeColour(unsigned char* out, const QxEngine::QxColor& colour)
{
    out[0] = toByte(colour.mRed);
    out[1] = toByte(colour.mGreen);
    out[2] = toByte(colour.mBlue);
    out[3] = toByte(colour.mAlpha);
}

// Drops the position's reference system, so positions have to be converted to the scene's system
// first.
QxVec3f toVector(const QxEngine::QxPosition& position)
{
    return QxVec3f(static_cast<float>(position.mXOrLongitude), static_cast<float>(position.mYOrLatitude),
                   static_cast<float>(position.mZOrAltitude));
}

} // namespace

namespace Qx3DModule {

QxLinkPrivate::QxLinkPrivate(const QxEngine::QxConstRefPtr<QxLinkDescriptor>& descriptor,
                             QxEngine::QxHandleHost* engine)
    : mDescriptor(descriptor), mEngine(engine), mTextured(descriptor->mTexture.valid())
{
    QX_ASSERT_MAIN_THREAD();
    QxEngine::QxSceneHost* viewer = engine ? engine->getSceneHost() : nullptr;
    // Without these the link stays valid but empty: no visual, no listener and nothing to release.
    if (!viewer || !viewer->getTagMap() || !viewer->getSceneRoot())
        return;
    mCullTag = viewer->getTagMap()->getOrCreateTag("cull");
    build(*viewer);
}

QxLinkPrivate::~QxLinkPrivate()
{
    QX_ASSERT_MAIN_THREAD();
    // The destructor can run during a traversal, so the visual's removal is posted rather than
    // done at once.
    releaseBand(false);
    mDescriptor = nullptr;
}

void QxLinkPrivate::notify(unsigned code, QxEngine::QxSceneHost* viewer)
{
    // On unloading the visual is detached immediately instead of through a posted task. Releasing
    // clears the viewer, so the same viewer's later notifications no longer match.
    if (code == QxEngine::QxSceneHost::eConfigurationUnloading && viewer == mViewer)
        releaseBand(true);
}

// Can run twice: everything is cleared at the end, so the destructor finds nothing left to do
// after an unload. The updater and viewer pointers are cleared last because the steps before need
// them.
void QxLinkPrivate::releaseBand(bool now)
{
    if (mVisual) {
        mVisual->removeUpdateCallback(mUpdater.get());
        mVisual->removeUpdateBoundCallback(mUpdater.get());
        // A traversal under way may still hold the visual: it leaves the scene between frames.
        if (mVisual->getParent()) {
            if (mViewer && !now)
                mViewer->postTask(::QxRefPtr<QxPendingTask>(new QxDetachTask(mVisual.get())));
            else
                mVisual->detachFromParent();
        }
    }
    // Callback removals wait while the visual runs its callbacks: the updater must not reach this link any
    // more.
    if (mUpdater)
        mUpdater->forget();
    // Without this the viewer would go on notifying a link that may already be destroyed.
    if (mViewer)
        mViewer->removeListener(QxEngine::QxSceneHost::eConfigurationUnloading, this);
    mViewer = nullptr;
    mVisual = nullptr;
    mUpdater = nullptr;
    mBatch = nullptr;
}

// Works on copies, leaving the descriptor as it was given. Without a toolbox both ends keep their
// own coordinates.
void QxLinkPrivate::convertEnds(QxEngine::QxPosition& start, QxEngine::QxPosition& end) const
{
    start = mDescriptor->mStartPosition;
    end = mDescriptor->mEndPosition;
    QxEngine::QxPositionToolbox* toolbox = mEngine ? mEngine->getPositionToolbox() : nullptr;
    if (!toolbox)
        return;
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = toolbox->getSceneSRS();
    toolbox->convert(start, scene);
    toolbox->convert(end, scene);
}

// Only records the ends; the vertices are not rewritten here.
void QxLinkPrivate::setEnds(const QxVec3f& start, const QxVec3f& end)
{
    mStart = start;
    mEnd = end;
}

void QxLinkPrivate::build(QxEngine::QxSceneHost& viewer)
{
    QxRenderingTechniqueLibrary* techniques = viewer.getTechniqueLibrary();
    ::QxRefPtr<QxRenderingTechniqueInstance> instance(
        techniques ? techniques->createInstance(mTextured ? "sceneTexturedWithTransformWithLight"
                                                          : "sceneColoredWithTransformWithLight")
                   : nullptr);
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    // Leaving here, or at the vertex check below, happens before anything is attached to the scene
    // or the viewer, so there is nothing to undo.
    if (!pass)
        return;
    // Seen through from both sides and from behind other translucent things.
    pass->editBlendState()->setEnabled(true);
    pass->editCullState()->setEnabled(false);

    const QxCamera2* camera = viewer.getCamera();
    // The band is widened along the camera's right axis as it is at build time, or along +x
    // without a camera.
    const QxVec3f right = camera ? camera->getRight() : QxVec3f(1.0f, 0.0f, 0.0f);
    QxEngine::QxPosition start, end;
    convertEnds(start, end);
    mStart = toVector(start);
    mEnd = toVector(end);

    ::QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(mTextured ? "P3fT02fC4b" : "P3fC4b"));
    ::QxRefPtr<QxVertexBuffer> vertices(
        new QxVertexBuffer(format.get(), scVertexCount, QxGraphicsBuffer::eUsageMemory));
    QxVertexCursor cursor(vertices.get());
    if (!cursor.mPosition)
        return;
    // Half the width goes to each side: width 4, right (1, 0, 0) and a start at x = 10 put the
    // first two vertices at x = 8 and x = 12.
    const QxVec3f h = right * (mDescriptor->mWidth * 0.5f);
    // Triangle strip order: both sides of the start, then both sides of the end. The two triangles
    // share the edge between vertices 1 and 2, so swapping a pair would fold the band.
    const QxVec3f positions[scVertexCount] = {mStart - h, mStart + h, mEnd - h, mEnd + h};
    // The first coordinate runs across the band, the second from 0 at the start to 1 at the end.
    const float texCoords[scVertexCount][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < scVertexCount; ++i) {
        // Attributes are interleaved, so each one's value for vertex i lies i strides after its
        // first.
        std::memcpy(cursor.mPosition + i * cursor.mStride, positions[i].data(), sizeof(float) * 3);
        // The first two vertices belong to the start and the others to the end, so the colour
        // blends along the band.
        writeColour(cursor.mColorPtr + i * cursor.mStride,
                    i < 2 ? mDescriptor->mStartColor : mDescriptor->mEndColor);
        // Only the textured vertex format has texture coordinates to write to.
        if (mTextured)
            std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, texCoords[i], sizeof texCoords[i]);
    }

    if (mTextured) {
        QxShaderParameters* parameters = pass->getShaderParameters();
        if (QxTextureSampler* sampler =
                parameters ? parameters->editSampler(parameters->getSamplerIndex("sDiffuse")) : nullptr) {
            sampler->setTexture(QxEngine::QxTextureBinding::textureOf(mDescriptor->mTexture.get()));
            // Repeating lets coordinates outside 0 to 1 tile the image instead of stretching its
            // edge.
            sampler->setClamp(0, QxTextureSampler::eSC_Repeat);
            sampler->setClamp(1, QxTextureSampler::eSC_Repeat);
        }
        QxDepthState* depth = pass->editDepthState();
        depth->setEnabled(true);
        // The band is still hidden by nearer things, but does not hide what is drawn after it and
        // lies behind it.
        depth->setWritable(false);
    }

    ::QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangleStrip, vertices.get(), nullptr));
    mBatch = new QxRenderBatch(geometry.get(), instance.get());
    ::QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(mBatch.get());
    mVisual = new QxVisual(model.get());

    // The callbacks are attached before the visual joins the scene, so no traversal meets it
    // without them.
    mUpdater = new QxLinkUpdater(this, &viewer);
    mVisual->addUpdateCallback(mUpdater.get());
    mVisual->addUpdateBoundCallback(mUpdater.get());
    mVisual->setLocalBoundDirty(true, true);

    if (QxRenderBin* bin =
            viewer.getRenderBinRegistry() ? viewer.getRenderBinRegistry()->getBin("transparent") : nullptr) {
        ::QxRefPtr<QxRenderContext> context(new QxRenderContext());
        context->setRenderBin(bin);
        mVisual->setRenderContext(context.get());
    }
    viewer.getSceneRoot()->addChild(mVisual.get());
    // Set only once the band is complete, so that a visual always comes with a viewer;
    // setVisible() uses the viewer after checking just the visual.
    mViewer = &viewer;
    viewer.addListener(QxEngine::QxSceneHost::eConfigurationUnloading, this, false);
}

void QxLinkPrivate::setVisible(bool visible)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mVisual || !mCullTag.isValid())
        return;
    // Hiding depends on a context being present under the cull tag, not on its value, so showing
    // the band again means removing the context.
    const bool hidden = mVisual->getContext(mCullTag) != nullptr;
    if (!visible && !hidden)
        mVisual->setContext(mCullTag, new QxIntContext(0));
    else if (visible && hidden)
        mVisual->setContext(mCullTag, nullptr);
    mVisual->setContextDirty(true);
    mViewer->requestRedraw(true);
}

bool QxLinkPrivate::isVisible() const
{
    // A link without a visual is not visible; with an invalid tag the band cannot be hidden and
    // counts as visible.
    return mVisual && !(mCullTag.isValid() && mVisual->getContext(mCullTag));
}

} // namespace Qx3DModule
