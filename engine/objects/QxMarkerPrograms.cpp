/*
 * Builds ready-to-draw visuals for quads, track lines, ribbons and an icosahedron used as a
 * sphere, along with bare quad geometries and one debug wire cube held for the whole program. A
 * visual builder needs a technique instance, and without one returns null before it makes any
 * geometry. It then fills a vertex buffer, assembles geometry, batch, model and visual, and writes
 * states and uniforms into the first pass of the instance. The unit quad and the sphere's buffers
 * are made at first use and shared by later visuals, so whatever differs between those visuals has
 * to live in the instance or in the visual's transform, not in the vertices.
 */
#include "objects/QxMarkerPrograms.h"

#include "objects/QxTextureMatrixAnimation.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureSampler.h"
#include "transforms/QxTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <utility>

namespace {

const float scWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Texture rectangles are x, y, width, height as fractions of the texture, not two corners.
const float scWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float scFacingUp[3] = {0.0f, 0.0f, 1.0f};
const float scUnitSize[2] = {1.0f, 1.0f};

// A ribbon is drawn as opaque while its smallest alpha stays within this of 1.
constexpr double scOpaqueAlpha = 0.001;

// The engine's debug wire cube (see createDebugWireCube).
QxRefPtr<QxRenderBatch> sDebugWireCube;

// Truncated toward zero; out-of-range values (and NaN) stop at the ends of the byte instead of overflowing.
uint8_t toByte(float value)
{
    // Both comparisons are false for NaN in the first test, so NaN gives 0. The cast is reached
    // only for values strictly between 0 and 255, where it is well defined: 127.5 gives 127, 300
    // gives 255, -4 gives 0.
    return value > 0.0f ? (value < 255.0f ? static_cast<uint8_t>(value) : 255) : 0;
}

// The scale brings a channel to the byte range: 255 for colours given from 0 to 1, 1 for colours
// already given from 0 to 255. With 255, a channel of 0.5 becomes 127.5 and is stored as 127.
void writeColour(unsigned char* out, const float colour[4], float scale)
{
    for (int c = 0; c < 4; ++c)
        out[c] = toByte(colour[c] * scale);
}

// The format string decides which pointers of a vertex cursor may be used later: a builder that
// writes colours or texture coordinates must have asked for them here.
QxRefPtr<QxVertexBuffer> makeVertices(const char* format, int count, int usage)
{
    QxRefPtr<QxVertexFormat> layout(QxVertexFormat::fromString(format));
    return QxRefPtr<QxVertexBuffer>(new QxVertexBuffer(layout.get(), count, usage));
}

// The index size is in bytes and must match the element type behind the pointer, since the copy is
// a raw one: 60 indices of 2 bytes copy 120 bytes. With a count of 0 the source is not read.
QxRefPtr<QxIndexBuffer> makeIndices(const void* indices, int count, int indexSize)
{
    QxRefPtr<QxIndexBuffer> buffer(new QxIndexBuffer(count, indexSize, QxGraphicsBuffer::eUsageStatic));
    if (count > 0)
        std::memcpy(buffer->getData()->getData(), indices, static_cast<size_t>(count * indexSize));
    return buffer;
}

// Geometry, batch, model, visual: what every builder returns.
QxVisual* assemble(QxGeometry* geometry, QxRenderingTechniqueInstance* instance)
{
    // The overload below passes a geometry nobody holds yet, so this reference keeps it alive
    // while the batch is built around it. For the shared quad, which is already held, it is just
    // one more reference for the length of the call.
    QxRefPtr<QxGeometry> keep(geometry);
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(geometry, instance));
    return new QxVisual(model.get());
}

QxVisual* assemble(int type, QxVertexBuffer* vertices, QxIndexBuffer* indices,
                   QxRenderingTechniqueInstance* instance)
{
    return assemble(new QxGeometry(type, vertices, indices), instance);
}

// States and uniforms are set on pass 0 only, so further passes of a technique keep their own. The
// result may be null, and the callers test it before writing.
QxStateSet* firstPass(QxRenderingTechniqueInstance* instance)
{
    return instance->getPassStateSet(0);
}

QxShaderParameters* firstPassParameters(QxRenderingTechniqueInstance* instance)
{
    QxStateSet* pass = firstPass(instance);
    return pass ? pass->getShaderParameters() : nullptr;
}

// The pass's own copy of a uniform its technique declares; null when it declares none of that name.
QxShaderValue* declaredValue(QxShaderParameters* parameters, const char* name)
{
    return parameters ? parameters->editValue(parameters->getValueIndex(name)) : nullptr;
}

// The counterpart of declaredValue for samplers: null when there are no parameters or the
// technique declares no sampler of that name, which lets callers skip the texture without failing.
QxTextureSampler* declaredSampler(QxShaderParameters* parameters, const char* name)
{
    return parameters ? parameters->editSampler(parameters->getSamplerIndex(name)) : nullptr;
}

// Uniforms are written through their version, so that a back end that uploaded the value before uploads it
// again.
void writeFloats(QxShaderParameters* parameters, const char* name, const float* values, int count)
{
    if (QxShaderValue* value = declaredValue(parameters, name))
        value->setFloats(values, count);
}

void writeInt(QxShaderParameters* parameters, const char* name, int integer)
{
    // A uniform too small to hold an int is left alone, as the raw copy below would run past its
    // storage.
    QxShaderValue* value = declaredValue(parameters, name);
    if (!value || value->getByteSize() < static_cast<int>(sizeof integer))
        return;
    std::memcpy(value->getData(), &integer, sizeof integer);
    // The copy goes straight into the value's memory, which by itself leaves no trace of a change;
    // the version has to be raised after it.
    value->incrementVersion();
}

// What the quads of markers share after assembly: depth tested but never written, the texture, the texture
// rectangle, the size.
void finishQuad(QxVisual* visual, const float size[2], QxGraphicsTexture* texture, const float rect[4],
                QxRenderingTechniqueInstance* instance)
{
    // A null size means 1 x 1 and a null rectangle the whole texture. Both are replaced here,
    // before the matrix and the scale read them.
    size = size ? size : scUnitSize;
    rect = rect ? rect : scWholeTexture;
    // Only writing is switched off, so a quad is still hidden by nearer geometry but does not hide
    // what is drawn after it.
    if (QxStateSet* pass = firstPass(instance))
        pass->editDepthState()->setWritable(false);
    QxShaderParameters* parameters = firstPassParameters(instance);
    if (QxTextureSampler* sampler = declaredSampler(parameters, "sDiffuse"))
        sampler->setTexture(texture);
    // (s, t) -> (x + width s, y + height t), column after column.
    const float matrix[16] = {rect[2], 0, 0, 0, 0, rect[3], 0, 0, 0, 0, 1, 0, rect[0], rect[1], 0, 1};
    // With the rectangle x 0.25, y 0.5, width 0.5, height 0.25, the coordinate (0, 0) goes to
    // (0.25, 0.5) and (1, 1) to (0.75, 0.75). The vertices keep coordinates from 0 to 1, which is
    // what allows one geometry to serve every rectangle.
    writeFloats(parameters, "uDiffuseMatrix", matrix, 16);
    // The quad's corners lie at +-0.5, so the size can be used directly as the scale: 3 x 2 puts
    // them at x +-1.5 and y +-1.
    visual->editLocalTransform().setScale(QxVec3f(size[0], size[1], 1.0f));
    // The local transform was edited in place, so the world transform derived from it has to be
    // marked as out of date.
    visual->setWorldTransformDirty(true, true);
}

// The texel rectangle as a fraction of the texture's level 0; the whole texture while it has no size.
void texelsToRect(const QxGraphicsTexture* texture, const std::int32_t texels[4], float rect[4])
{
    // A null texture counts as one of size 0 and takes the fallback below, which also keeps the
    // divisions away from zero.
    const int width = texture ? texture->getLevelWidth(0) : 0;
    const int height = texture ? texture->getLevelHeight(0) : 0;
    if (width <= 0 || height <= 0) {
        // The texels are not read in this case. The rectangle is worked out once, when the visual
        // is built: a texture that gets its size later still shows whole.
        std::copy(scWholeTexture, scWholeTexture + 4, rect);
        return;
    }
    // Texels 64, 0, 32, 32 of a 128 x 64 texture give 0.5, 0, 0.25, 0.5. The casts come before the
    // division, as dividing integers would cut the fractions to 0.
    rect[0] = static_cast<float>(texels[0]) / static_cast<float>(width);
    rect[1] = static_cast<float>(texels[1]) / static_cast<float>(height);
    rect[2] = static_cast<float>(texels[2]) / static_cast<float>(width);
    rect[3] = static_cast<float>(texels[3]) / static_cast<float>(height);
}

// A missing library is treated like a library without the technique: the builders see null in both
// cases and return null themselves.
QxRenderingTechniqueInstance* instanceOf(QxRenderingTechniqueLibrary* library, const char* technique)
{
    return library ? library->createInstance(technique) : nullptr;
}

// The ribbon's vertices: positions, the normal +z, the colours in bytes when given, the texture coordinates
// when given. Returns the smallest alpha of the colours; 0 without colours.
float fillRibbon(QxVertexBuffer* vertices, int count, const float (*positions)[3], const float (*colours)[4],
                 const float (*texCoords)[2])
{
    // The caller's format must hold a colour when colours are given, and texture coordinates when
    // those are given, because the cursor's pointers for them are used without a test.
    QxVertexCursor cursor(vertices);
    float minAlpha = colours ? 1.0f : 0.0f;
    // A count too large for a buffer leaves it empty.
    count = cursor.mPosition ? std::min(count, vertices->getNbVertices()) : 0;
    // The attributes are interleaved, so each one is written at its own start plus i strides. The
    // arrays must hold at least as many entries as the count that was asked for.
    for (int i = 0; i < count; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, positions[i], sizeof(float) * 3);
        std::memcpy(cursor.mNormal + i * cursor.mStride, scFacingUp, sizeof scFacingUp);
        if (colours) {
            // The byte is clamped and truncated, but the smallest alpha below is taken from the
            // unrounded float, so the choice between opaque and translucent does not depend on the
            // rounding.
            writeColour(cursor.mColorPtr + i * cursor.mStride, colours[i], 255.0f);
            minAlpha = std::min(minAlpha, colours[i][3]);
        }
        if (texCoords)
            std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, texCoords[i], sizeof(float) * 2);
    }
    // The minimum starts at 1, so alphas above 1 do not raise it, and a ribbon with colours but no
    // vertices counts as opaque. The 0 returned without colours makes the ribbon translucent.
    return minAlpha;
}

// Blending, depth and bin of a ribbon; the bin's render context goes on the visual when the registry has
// the bin.
void placeRibbon(QxVisual* visual, QxRenderingTechniqueInstance* instance, bool translucent, bool drawOnTop,
                 QxRenderBinRegistry* bins)
{
    if (QxStateSet* pass = firstPass(instance)) {
        QxBlendState* blend = pass->editBlendState();
        QxDepthState* depth = pass->editDepthState();
        // The flag is written in both cases, so an opaque ribbon ends up with blending off
        // whatever the technique's own state was. The factors matter only while blending is on.
        blend->setEnabled(translucent);
        if (translucent) {
            blend->setSrcBlend(QxBlendState::eSRC_SRC_ALPHA);
            blend->setDstBlend(QxBlendState::eDST_ONE_MINUS_SRC_ALPHA);
        }
        // Drawing on top switches the depth test off altogether. Apart from that, a translucent
        // ribbon leaves the depth unwritten, so that what lies behind it can still be drawn
        // afterwards.
        depth->setEnabled(!drawOnTop);
        depth->setWritable(!translucent);
    }
    // Without a registry, or when it lacks the bin, the visual gets no render context here, while
    // the blend and depth states above still apply.
    QxRenderBin* bin = bins ? bins->getBin(translucent ? "transparent" : "scene") : nullptr;
    if (bin) {
        QxRefPtr<QxRenderContext> context(new QxRenderContext());
        context->setRenderBin(bin);
        visual->setRenderContext(context.get());
    }
}

bool isTranslucent(float minAlpha)
{
    // One vertex is enough to decide, as the smallest alpha is used: 0.995 is 0.005 below 1 and
    // makes the whole ribbon translucent, while 0.9995 leaves it opaque.
    return 1.0 - static_cast<double>(minAlpha) > scOpaqueAlpha;
}

} // namespace

QxMarkerPrograms::QxMarkerPrograms() = default;

QxMarkerPrograms::~QxMarkerPrograms() = default;

QxGeometry* QxMarkerPrograms::createQuadGeometry(bool withColor)
{
    // Each row is x, y, z, s, t. The rows run in strip order, left to right along the lower edge
    // and then along the upper one, so that the triangles 0 1 2 and 1 2 3 cover the square.
    static const float corners[4][5] = {
        {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f},
        {0.5f, -0.5f, 0.0f, 1.0f, 0.0f},
        {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f},
        {0.5f, 0.5f, 0.0f, 1.0f, 1.0f},
    };
    QxRefPtr<QxVertexBuffer> vertices =
        makeVertices(withColor ? "P3fT02fC4b" : "P3fT02f", 4, QxGraphicsBuffer::eUsageStatic);
    QxVertexCursor cursor(vertices.get());
    for (int i = 0; i < 4; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, corners[i], sizeof(float) * 3);
        std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, corners[i] + 3, sizeof(float) * 2);
        // All four bytes are set to 255, opaque white, so the colours are defined even when no
        // caller overwrites them.
        if (withColor)
            std::memset(cursor.mColorPtr + i * cursor.mStride, 255, 4);
    }
    return new QxGeometry(QxGeometry::eTriangleStrip, vertices.get(), nullptr);
}

QxVisual* QxMarkerPrograms::createTexturedBatch(const float size[2], QxGraphicsTexture* texture,
                                                QxRenderingTechniqueInstance* instance)
{
    return createTexturedQuad(size, texture, scWholeTexture, scWhite, instance);
}

QxVisual* QxMarkerPrograms::createTexturedQuad(const float size[2], QxGraphicsTexture* texture,
                                               const float rect[4], const float colour[4],
                                               QxRenderingTechniqueInstance* instance)
{
    // Tested first, so that a failed technique creates neither the shared geometry nor a visual.
    // All the textured overloads end up in this one.
    if (!instance)
        return nullptr;
    // One geometry serves all textured quads, which works because the colour goes into a uniform,
    // the rectangle into a matrix and the size into the visual's scale. Changing its vertices
    // would change every quad built from it.
    if (!mQuadGeometry)
        mQuadGeometry = createQuadGeometry(false);
    QxVisual* visual = assemble(mQuadGeometry.get(), instance);
    // The values are stored in the instance that was passed in, not in the visual: two quads built
    // from the same instance show the colour, texture and rectangle that were written last.
    writeFloats(firstPassParameters(instance), "uUniformColor", colour ? colour : scWhite, 4);
    finishQuad(visual, size, texture, rect, instance);
    return visual;
}

QxVisual* QxMarkerPrograms::createTexturedQuad(const float size[2], QxGraphicsTexture* texture,
                                               const float rect[4], QxRenderingTechniqueInstance* instance)
{
    return createTexturedQuad(size, texture, rect, scWhite, instance);
}

QxVisual* QxMarkerPrograms::createTexturedQuadWithColor(const float size[2], QxGraphicsTexture* texture,
                                                        const float colour[4],
                                                        QxRenderingTechniqueInstance* instance)
{
    return createTexturedQuad(size, texture, scWholeTexture, colour, instance);
}

QxVisual* QxMarkerPrograms::createTexturedQuad(const float size[2], QxGraphicsTexture* texture,
                                               const std::int32_t texels[4],
                                               QxRenderingTechniqueInstance* instance)
{
    return createTexturedQuad(size, texture, texels, scWhite, instance);
}

QxVisual* QxMarkerPrograms::createTexturedQuad(const float size[2], QxGraphicsTexture* texture,
                                               const std::int32_t texels[4], const float colour[4],
                                               QxRenderingTechniqueInstance* instance)
{
    float rect[4];
    // Converted before forwarding, since the overload with float rectangles expects fractions of
    // the texture.
    texelsToRect(texture, texels, rect);
    return createTexturedQuad(size, texture, rect, colour, instance);
}

QxVisual* QxMarkerPrograms::createColoredQuad(const float size[2], QxGraphicsTexture* texture, const float rect[4],
                                              const float colour[4], QxRenderingTechniqueInstance* instance)
{
    if (!instance)
        return nullptr;
    // Here the colour is part of the vertices, so each call needs a geometry of its own; the
    // shared one has no colour and belongs to other visuals as well.
    QxRefPtr<QxGeometry> quad(createQuadGeometry(true));
    QxVertexCursor cursor(quad->getVertexBuffer());
    // All four corners get the same colour, white when none is given. The channels run from 0 to 1
    // and are scaled to bytes, unlike the quad geometries further down, which take them from 0 to
    // 255.
    for (int i = 0; i < 4; ++i)
        writeColour(cursor.mColorPtr + i * cursor.mStride, colour ? colour : scWhite, 255.0f);
    QxVisual* visual = assemble(quad.get(), instance);
    finishQuad(visual, size, texture, rect, instance);
    return visual;
}

QxVisual* QxMarkerPrograms::createColoredQuad(const float size[2], QxGraphicsTexture* texture,
                                              const float colour[4], QxRenderingTechniqueInstance* instance)
{
    return createColoredQuad(size, texture, scWholeTexture, colour, instance);
}

QxVisual* QxMarkerPrograms::createColoredQuad(const float size[2], QxGraphicsTexture* texture,
                                              const std::int32_t texels[4], const float colour[4],
                                              QxRenderingTechniqueInstance* instance)
{
    float rect[4];
    texelsToRect(texture, texels, rect);
    return createColoredQuad(size, texture, rect, colour, instance);
}

QxVisual* QxMarkerPrograms::createTrackLine(QxRenderingTechniqueLibrary* library, int count,
                                            const float (*points)[3], const float colour[4], float width)
{
    QxRefPtr<QxRenderingTechniqueInstance> instance(instanceOf(library, "track"));
    if (!instance)
        return nullptr;
    // Null points are turned into a count of 0, which yields a visual with an empty line rather
    // than null. Null is returned only when the technique is missing.
    if (!points)
        count = 0;
    // A negative count is raised to 0 before it reaches the buffer.
    count = std::max(count, 0);
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3f", count, QxGraphicsBuffer::eUsageStatic);
    // A count too large for a buffer leaves it empty.
    if (const int stored = vertices->getNbVertices(); stored > 0)
        std::memcpy(vertices->getData()->getData(), points, sizeof(float) * 3 * static_cast<size_t>(stored));
    // The vertices hold a position and nothing else, which is why the points could be copied as
    // one block without a cursor.
    QxVisual* visual = assemble(QxGeometry::eLineStrip, vertices.get(), nullptr, instance.get());
    QxShaderParameters* parameters = firstPassParameters(instance.get());
    writeFloats(parameters, "uLineWidth", &width, 1);
    // Without a colour the uniform keeps the value the technique gave it.
    if (colour)
        writeFloats(parameters, "uUniformColor", colour, 4);
    return visual;
}

QxVisual* QxMarkerPrograms::createColoredRibbon(QxRenderingTechniqueLibrary* library, bool drawOnTop,
                                                QxRenderBinRegistry* bins, int count, const float (*positions)[3],
                                                const float (*colours)[4])
{
    QxRefPtr<QxRenderingTechniqueInstance> instance(instanceOf(library, "sceneColoredWithTransform"));
    if (!instance)
        return nullptr;
    // As for the track line, null positions give an empty ribbon, and the position array is then
    // never read.
    if (!positions)
        count = 0;
    count = std::max(count, 0);
    // The format follows the presence of colours, the same test fillRibbon makes, so a colour is
    // written only where the vertex has room for one.
    QxRefPtr<QxVertexBuffer> vertices =
        makeVertices(colours ? "P3fN3fC4b" : "P3fN3f", count, QxGraphicsBuffer::eUsageMemory);
    const float minAlpha = fillRibbon(vertices.get(), count, positions, colours, nullptr);
    QxVisual* visual = assemble(QxGeometry::eTriangleStrip, vertices.get(), nullptr, instance.get());
    // Has to come after the filling, which finds the smallest alpha, and after the assembly, which
    // creates the visual that receives the render context.
    placeRibbon(visual, instance.get(), isTranslucent(minAlpha), drawOnTop, bins);
    return visual;
}

QxVisual* QxMarkerPrograms::createTexturedRibbon(QxRenderingTechniqueLibrary* library, bool drawOnTop,
                                                 QxRenderBinRegistry* bins, int count, const float (*positions)[3],
                                                 float textureLength, float animationSpeed,
                                                 const float (*colours)[4], const float (*texCoords)[2],
                                                 QxGraphicsTexture* texture)
{
    // Texturing takes both the texture and the coordinates. With only one of them the ribbon falls
    // back to the coloured technique and its vertices carry no texture coordinates.
    const bool textured = texture && texCoords;
    QxRefPtr<QxRenderingTechniqueInstance> instance(
        instanceOf(library, textured ? "sceneTexturedWithTransform" : "sceneColoredWithTransform"));
    if (!instance)
        return nullptr;
    if (!positions)
        count = 0;
    count = std::max(count, 0);
    // Four formats for the four combinations of colours and texturing. They must agree with the
    // pointers handed to fillRibbon, hence the null passed for the coordinates when the ribbon is
    // not textured.
    const char* format =
        colours ? (textured ? "P3fN3fC4bT02f" : "P3fN3fC4b") : (textured ? "P3fN3fT02f" : "P3fN3f");
    QxRefPtr<QxVertexBuffer> vertices = makeVertices(format, count, QxGraphicsBuffer::eUsageMemory);
    const float minAlpha = fillRibbon(vertices.get(), count, positions, colours, textured ? texCoords : nullptr);
    QxVisual* visual = assemble(QxGeometry::eTriangleStrip, vertices.get(), nullptr, instance.get());

    QxShaderParameters* parameters = firstPassParameters(instance.get());
    // Without a texture and its coordinates the technique has no sampler: there is nothing to set up.
    if (QxTextureSampler* sampler = parameters ? parameters->editSampler(0) : nullptr) {
        sampler->setTexture(texture);
        sampler->setMode(QxTextureSampler::eSM_Combine);
        sampler->setFilter(QxTextureSampler::eSF_Linear_Linear);
        // Both directions repeat, so coordinates beyond 1, whether given so or moved there by the
        // animation below, wrap round the texture instead of sticking to its edge.
        sampler->setClamp(0, QxTextureSampler::eSC_Repeat);
        sampler->setClamp(1, QxTextureSampler::eSC_Repeat);
    }
    if (textured)
        writeInt(parameters, "uHasColor", 1);
    // A texture makes the ribbon translucent even when every colour is opaque, since the vertex
    // alphas say nothing about the texture's own.
    placeRibbon(visual, instance.get(), isTranslucent(minAlpha) || texture, drawOnTop, bins);
    // A speed of 0 means no animation and also keeps the division below away from zero.
    if (textured && animationSpeed != 0.0f) {
        // The period is the time one texture length takes at the given speed: a length of 10 at a
        // speed of 4 gives 2.5. A negative speed gives a negative period.
        const double period = static_cast<double>(textureLength / animationSpeed);
        visual->addUpdateCallback(new QxTextureMatrixAnimation(QxTextureMatrixAnimation::eTimeTranslate, period,
                                                               QxVec3f(0.0f, 1.0f, 0.0f)));
    }
    visual->setWorldTransformDirty(true, true);
    return visual;
}

QxVisual* QxMarkerPrograms::createSphere(QxRenderingTechniqueLibrary* library)
{
    QxRefPtr<QxRenderingTechniqueInstance> instance(instanceOf(library, "sceneUniformColorWithTransform"));
    if (!instance)
        return nullptr;
    // Makes the buffers at the first sphere of either kind; later calls return at once. The solid
    // and the wire sphere share the vertices and differ only in their indices.
    buildSphere();
    return assemble(QxGeometry::eTriangles, mSphereVertices.get(), mSphereTriangles.get(), instance.get());
}

QxVisual* QxMarkerPrograms::createWireSphere(QxRenderingTechniqueLibrary* library)
{
    QxRefPtr<QxRenderingTechniqueInstance> instance(instanceOf(library, "sceneUniformColorWithTransform"));
    if (!instance)
        return nullptr;
    buildSphere();
    return assemble(QxGeometry::eLines, mSphereVertices.get(), mSphereEdges.get(), instance.get());
}

void QxMarkerPrograms::buildSphere()
{
    // The vertices stand for all three buffers: they are made together below and nowhere else, so
    // one test covers the triangles and the edges too.
    if (mSphereVertices)
        return;
    // The regular icosahedron: the poles, and two rings of five at the heights +-1/sqrt(5) and the radius
    // 2/sqrt(5), the lower ring turned by half a step. Normals equal positions.
    mSphereVertices = makeVertices("P3fN3f", 12, QxGraphicsBuffer::eUsageStatic);
    // The squares 1/5 and 4/5 add up to 1, so every ring vertex lies on the unit sphere like the
    // poles. That is what lets the positions double as normals.
    const double height = 1.0 / std::sqrt(5.0), radius = 2.0 / std::sqrt(5.0);
    // 0.4 pi is 72 degrees, a fifth of a turn.
    const double step = std::numbers::pi * 0.4;
    float points[12][3] = {};
    points[0][2] = 1.0f;
    points[11][2] = -1.0f;
    // Index 0 is the upper pole, 1 to 5 the upper ring, 6 to 10 the lower ring and 11 the lower
    // pole. The index helpers and the face lists below rely on this numbering.
    for (int k = 0; k < 5; ++k) {
        const double upper = step * k, lower = step * (k + 0.5);
        points[1 + k][0] = static_cast<float>(radius * std::cos(upper));
        points[1 + k][1] = static_cast<float>(radius * std::sin(upper));
        points[1 + k][2] = static_cast<float>(height);
        points[6 + k][0] = static_cast<float>(radius * std::cos(lower));
        points[6 + k][1] = static_cast<float>(radius * std::sin(lower));
        points[6 + k][2] = static_cast<float>(-height);
    }
    QxVertexCursor cursor(mSphereVertices.get());
    for (int i = 0; i < 12; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, points[i], sizeof points[i]);
        std::memcpy(cursor.mNormal + i * cursor.mStride, points[i], sizeof points[i]);
    }

    // Upper cap, lower cap, then the band between the rings, k from 1 to 5 in each; ring indices wrap.
    auto upper = [](int k) { return uint16_t(1 + (k - 1) % 5); };
    // k counts from 1, and k + 1 reaches 6 in the last step, where the remainder brings it back to
    // the start: lower(5) is 10 and lower(6) is 6 again, which closes the ring.
    auto lower = [](int k) { return uint16_t(6 + (k - 1) % 5); };
    uint16_t faces[60];
    int n = 0;
    for (int k = 1; k <= 5; ++k)
        for (uint16_t index : {uint16_t(0), upper(k), upper(k + 1)})
            faces[n++] = index;
    for (int k = 1; k <= 5; ++k)
        for (uint16_t index : {uint16_t(11), lower(k), lower(k + 1)})
            faces[n++] = index;
    // Lower vertex k lies half a step past upper vertex k, between it and upper k + 1. So each k
    // adds two triangles to the band: upper k, upper k + 1, lower k, and lower k, lower k + 1,
    // upper k + 1. With five in each cap this makes 20 faces and fills all 60 indices.
    for (int k = 1; k <= 5; ++k)
        for (uint16_t index : {upper(k), upper(k + 1), lower(k), lower(k), lower(k + 1), upper(k + 1)})
            faces[n++] = index;
    mSphereTriangles = makeIndices(faces, 60, 2);

    // Each edge once, as (lower index, higher index), in order.
    std::set<std::pair<uint16_t, uint16_t>> edges;
    // Every edge belongs to two faces, so the 60 sides visited here leave 30 entries in the set.
    for (int f = 0; f < 20; ++f)
        for (int e = 0; e < 3; ++e) {
            // The remainder joins the third corner back to the first. The faces 0 1 2 and 0 2 3
            // share the edge between 0 and 2, met once as (2, 0) and once as (0, 2); ordering each
            // pair makes them equal.
            const uint16_t a = faces[3 * f + e], b = faces[3 * f + (e + 1) % 3];
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    // Just large enough for the 30 edges at two indices each. A different solid would need this
    // size and that of the face array changed together.
    uint16_t lines[60];
    n = 0;
    for (const auto& edge : edges) {
        lines[n++] = edge.first;
        lines[n++] = edge.second;
    }
    mSphereEdges = makeIndices(lines, n, 2);
}

// The corners must come in strip order, the two of one side and then the two of the opposite side
// in the same direction; going round the outline would make the two triangles overlap.
QxGeometry* createTexturedQuadGeometry(const float positions[4][3], const float texCoords[4][2])
{
    QxRefPtr<QxVertexFormat> format(
        QxVertexFormat::create(2, QxVertexFormat::ePosition, 11, 0, QxVertexFormat::eTexCoord0, 10, 0));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(vertices.get());
    for (int i = 0; i < 4; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, positions[i], sizeof(float) * 3);
        std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, texCoords[i], sizeof(float) * 2);
    }
    return new QxGeometry(QxGeometry::eTriangleStrip, vertices.get(), nullptr);
}

namespace {

QxRefPtr<QxVertexBuffer> colouredCorners(const float positions[4][3], const float colours[4][4])
{
    QxRefPtr<QxVertexFormat> format(
        QxVertexFormat::create(2, QxVertexFormat::ePosition, 11, 0, QxVertexFormat::eColor, 4, 0));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(vertices.get());
    for (int i = 0; i < 4; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, positions[i], sizeof(float) * 3);
        // The scale of 1 means the colours are expected from 0 to 255 already: 127.9 is stored as
        // 127 and 300 as 255.
        writeColour(cursor.mColorPtr + i * cursor.mStride, colours[i], 1.0f);
    }
    return vertices;
}

} // namespace

QxGeometry* createColoredQuadGeometry(const float positions[4][3], const float colours[4][4])
{
    // The temporary reference holds the vertex buffer until the whole expression ends, and so
    // until the geometry has been constructed.
    return new QxGeometry(QxGeometry::eTriangleStrip, colouredCorners(positions, colours).get(), nullptr);
}

QxGeometry* createColoredQuadOutline(const float positions[4][3], const float colours[4][4])
{
    // The corners are in strip order, where 1 and 2 are diagonal neighbours. Swapping the last two
    // makes the line follow the sides of the quad instead of crossing it.
    static const uint8_t order[4] = {0, 1, 3, 2};
    return new QxGeometry(QxGeometry::eLineStrip, colouredCorners(positions, colours).get(),
                          makeIndices(order, 4, 1).get());
}

void createDebugWireCube(QxRenderingTechniqueLibrary* library)
{
    // Corners at +-1, so the cube has sides of 2 around the origin. The first four form the face
    // at z = -1 and the next four the face at z = 1, each directly above its counterpart.
    static const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Twelve index pairs: four sides of the lower face, four of the upper one, then the uprights,
    // which join i to i + 4.
    static const uint16_t edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    QxRefPtr<QxRenderingTechniqueInstance> instance(instanceOf(library, "sceneUniformColorWithTransform"));
    if (!instance) {
        // A cube from an earlier call is dropped as well, so after a failed call getDebugWireCube
        // returns null instead of a batch of another library.
        sDebugWireCube = nullptr;
        return;
    }
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3f", 8, QxGraphicsBuffer::eUsageStatic);
    std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
    QxRefPtr<QxGeometry> geometry(
        new QxGeometry(QxGeometry::eLines, vertices.get(), makeIndices(edges, 24, 2).get()));
    // Replaces the cube of an earlier call and releases the reference to it.
    sDebugWireCube = new QxRenderBatch(geometry.get(), instance.get());
}

// Without this call the reference would last until static objects are destroyed at program exit.
// Calling it with no cube present does nothing.
void releaseDebugWireCube()
{
    sDebugWireCube = nullptr;
}

// Null before the cube is created and after it is released. The pointer carries no reference, so a
// caller that keeps it past the next create or release has to hold one itself.
QxRenderBatch* getDebugWireCube()
{
    return sDebugWireCube.get();
}
