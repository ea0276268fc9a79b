/*
 * Builds a textured quad for the logo and keeps it placed for the current viewport. The
 * constructor makes texture, geometry, batch and node once. From then on setViewport only rewrites
 * the four vertices in the buffer that the geometry shares, so node and batch stay the same
 * objects for as long as the logo lives. Missing collaborators such as the technique library, the
 * bin or the tag map just leave out the step that needs them.
 */
#include "overlays/QxLogoOverlay.h"

#include "bounds/QxBoundingBox.h"
#include "foundation/QxInputLimits.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>
#include <cstring>

namespace {

// Callers test the result for null, so a technique that lacks a uniform only skips that setting.
QxShaderValue* declaredValue(QxShaderParameters* parameters, const char* name)
{
    return parameters ? parameters->editValue(parameters->getValueIndex(name)) : nullptr;
}

} // namespace

QxLogoOverlay::QxLogoOverlay(const std::string& fileName, const float position[2],
                             QxRenderingTechniqueLibrary* techniques, QxRenderBinRegistry* bins,
                             QxSpatialTagMap* tags, float size, float ratio, float alpha)
    : mRatio(ratio), mAlpha(alpha), mScreenPosition{position[0], position[1]}, mSize(size)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, fileName));
    texture->setPictureUse("the logo", QxInputLimits::getCurrent().mLogoPixels);

    // Rewritten in place when the viewport changes, so drawn from memory like the text overlay's.
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fT02f"));
    // Has to exist before the setViewport call below, which returns at once without a vertex
    // buffer.
    mVertices = new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageMemory);
    // Until the viewport is known, a square one: there the configured shape is the drawn shape.
    setViewport(1, 1);
    QxRefPtr<QxVertexBuffer> vertices(mVertices);
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangleStrip, vertices.get(), nullptr));

    // Without a library the instance is null. The batch is still made, but no sampler or uniform
    // is set.
    QxRefPtr<QxRenderingTechniqueInstance> instance(techniques ? techniques->createInstance("guiTextured")
                                                               : nullptr);
    mBatch = new QxRenderBatch(geometry.get(), instance.get());
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    if (QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr) {
        if (QxTextureSampler* sampler = parameters->editSampler(parameters->getSamplerIndex("sDiffuse")))
            sampler->setTexture(texture.get());
        // The alpha goes into the colour's fourth component and into a uniform of its own, each
        // written only if the technique declares it.
        const float colour[4] = {1.0f, 1.0f, 1.0f, mAlpha};
        if (QxShaderValue* value = declaredValue(parameters, "uUniformColor"))
            value->setFloats(colour, 4);
        if (QxShaderValue* value = declaredValue(parameters, "uAlpha"))
            value->setFloats(&mAlpha, 1);
    }

    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(mBatch.get());
    mNode = new QxVisual(model.get());
    mNode->setName("Logo");
    if (QxRenderBin* overlay = bins ? bins->getBin("overlay") : nullptr) {
        QxRefPtr<QxRenderContext> context(new QxRenderContext());
        context->setRenderBin(overlay);
        mNode->setRenderContext(context.get());
    }
    if (tags) {
        if (const QxSpatialTag& cull = tags->getOrCreateTag("cull"); cull.isValid())
            mNode->setContext(cull, new QxIntContext(eCullAlwaysSubtree));
    }
    // The vertices are in normalised device coordinates, so a bound computed from them would mean
    // nothing in the scene. An empty one is set and marked clean instead.
    mNode->setLocalBound(new QxBoundingBox());
    mNode->setLocalBoundDirty(false, true);
}

// Defaulted here because the header only declares the classes behind the references, and releasing
// them needs the full types.
QxLogoOverlay::~QxLogoOverlay() = default;

void QxLogoOverlay::setViewport(unsigned width, unsigned height)
{
    // An empty viewport would mean dividing by zero further down. The quad keeps its last
    // placement.
    if (width == 0 || height == 0 || !mVertices)
        return;
    const float viewW = static_cast<float>(width), viewH = static_cast<float>(height);
    // In pixels: 0.35 x size of the width wide, ratio times that high, so that the picture keeps its shape
    // whatever the viewport's; centred at the configured fractions of the viewport, y from the bottom.
    float w = 0.35f * mSize * viewW;
    // With size 1, ratio 0.5 and position (0.9, 0.1) in 800 x 600, the quad starts as 280 x 140
    // around (720, 60). The room to the nearest side edge is 80, so the scale is 160 / 280 and the
    // quad becomes 160 x 80, running from x = 0.6 to 1 in device coordinates.
    float h = w * mRatio;
    const float cx = mScreenPosition[0] * viewW;
    const float cy = mScreenPosition[1] * viewH;
    // Shrunk about its centre, shape kept, until it lies inside the viewport.
    const float roomX = std::min(cx, viewW - cx), roomY = std::min(cy, viewH - cy);
    // A quad without width or height skips the divisions. A centre outside the viewport gives
    // negative room, which is raised to 0 and collapses the quad to a point.
    float scale = 1.0f;
    if (w > 0.0f && h > 0.0f)
        scale = std::max(0.0f, std::min({1.0f, 2.0f * roomX / w, 2.0f * roomY / h}));
    w *= scale;
    h *= scale;
    // Normalised device coordinates: the viewport is 2 units wide and high.
    const float left = 2.0f * (cx - w / 2) / viewW - 1.0f, right = 2.0f * (cx + w / 2) / viewW - 1.0f;
    const float bottom = 2.0f * (cy - h / 2) / viewH - 1.0f, top = 2.0f * (cy + h / 2) / viewH - 1.0f;
    // Each row is x, y, z, u, v in triangle strip order, with v = 1 at the top edge. The copies
    // below split it into three and two floats.
    const float corners[4][5] = {
        {left, top, 0.0f, 0.0f, 1.0f},
        {left, bottom, 0.0f, 0.0f, 0.0f},
        {right, top, 0.0f, 1.0f, 1.0f},
        {right, bottom, 0.0f, 1.0f, 0.0f},
    };
    QxVertexCursor cursor(mVertices.get());
    if (!cursor.mPosition)
        return;
    for (int i = 0; i < 4; ++i) {
        // The stride counts bytes from one vertex to the next, since position and texture
        // coordinates share one buffer.
        std::memcpy(cursor.mPosition + i * cursor.mStride, corners[i], sizeof(float) * 3);
        if (cursor.mTexCoord[0])
            std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, corners[i] + 3, sizeof(float) * 2);
    }
}

QxRefPtr<QxVisual> QxLogoOverlay::getNode() const
{
    return mNode;
}
