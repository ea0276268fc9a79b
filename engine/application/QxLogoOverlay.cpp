/*
 * Builds a textured quad at construction and wraps it for the scene. The placement arguments
 * become four vertices, which go into a geometry, then with a technique instance into a batch,
 * then into a model and finally a visual. Texture and alpha reach the shader through the
 * parameters of the instance's first pass. The later calls only hand out what the constructor
 * made.
 */
#include "application/QxLogoOverlay.h"

#include "foundation/QxInputLimits.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderBinRegistry.h"
#include "renderer/QxRenderContext.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxShaderParameters.h"
#include "renderer/QxShaderValue.h"
#include "renderer/QxStateSet.h"
#include "renderer/QxTexture2D.h"
#include "renderer/QxTextureSampler.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "scene/QxBoundingBox.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"

#include <cstring>

namespace {

// Null parameters give null, so a caller has one pointer to test before it sets floats.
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

    // The viewport is 2 units wide and high in normalised device coordinates.
    const float w = 0.7f * mSize;
    // Width is a share of the viewport's width and height a share of its height, so the shape on
    // screen follows the viewport: size 1 and ratio 1 give 560 x 280 pixels at 1600 x 800.
    const float h = w * mRatio;
    const float cx = 2.0f * mScreenPosition[0] - 1.0f;
    const float cy = 2.0f * mScreenPosition[1] - 1.0f;
    // Strip order: top left, bottom left, top right, bottom right. Swapping the last two rows
    // would make the triangles overlap and leave a gap. Size 1, ratio 0.5 and position (0.5, 0.5)
    // give x from -0.35 to 0.35 and y from -0.175 to 0.175.
    const float corners[4][5] = {
        {cx - w / 2, cy + h / 2, 0.0f, 0.0f, 1.0f},
        {cx - w / 2, cy - h / 2, 0.0f, 0.0f, 0.0f},
        {cx + w / 2, cy + h / 2, 0.0f, 1.0f, 1.0f},
        {cx + w / 2, cy - h / 2, 0.0f, 1.0f, 0.0f},
    };
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fT02f"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(vertices.get());
    for (int i = 0; i < 4; ++i) {
        // Each row splits into three position floats and two texture floats; the vertex format has
        // to provide the same layout.
        std::memcpy(cursor.mPosition + i * cursor.mStride, corners[i], sizeof(float) * 3);
        std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, corners[i] + 3, sizeof(float) * 2);
    }
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangleStrip, vertices.get(), nullptr));

    QxRefPtr<QxRenderingTechniqueInstance> instance(techniques ? techniques->createInstance("guiTextured")
                                                               : nullptr);
    mBatch = new QxRenderBatch(geometry.get(), instance.get());
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    // Without a library or first pass this block is skipped, but the batch and the node are still
    // made.
    if (QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr) {
        if (QxTextureSampler* sampler = parameters->editSampler(parameters->getSamplerIndex("sDiffuse")))
            sampler->setTexture(texture.get());
        // Alpha goes out both as the fourth colour component and as a value of its own; each is
        // set only if its lookup succeeds.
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
    // The vertices are not scene positions, so a bound computed from them would say nothing about
    // where the logo is. A default-constructed box is set in its place.
    mNode->setLocalBound(new QxBoundingBox());
    mNode->setLocalBoundDirty(false, true);
}

QxLogoOverlay::~QxLogoOverlay() = default;

QxRefPtr<QxVisual> QxLogoOverlay::getNode() const
{
    return mNode;
}
