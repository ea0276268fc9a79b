/*
 * Builds the sky's cube, hangs it under the scene root and keeps its matrices in step with the
 * camera. The constructor picks one of two forms, fills the 24 vertices, and has buildCubeForm or
 * buildSixFaces make the model before it makes the node that shows it. From then on control comes
 * through the update pass: the callback on the node calls updateValues when the camera changed,
 * which refreshes the shader values plugged into the technique instances. That callback holds a
 * plain pointer to the sky box, so the destructor cuts the link before it lets the node go.
 */
#include "application/QxSkyBox.h"

#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "foundation/QxInputLimits.h"
#include "hosts/QxSceneHost.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxSkyProjectionValue.h"
#include "shadervalues/QxSkyProjectionViewValue.h"
#include "shadervalues/QxSkyViewValue.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSampler.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Four corners per face, each face a quad (two triangles over its first, second, third and fourth corner).
const float mscCorners[6][4][3] = {
    {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}},
    {{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}},
    {{0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}},
    {{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}},
    {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}},
    {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}};
// One set serves all six faces: the first corner of a face takes (0, 1), the fourth (1, 0). Only
// the six-face form stores them in its vertices.
const float mscFaceTexCoords[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};

// Refreshes the sky's values in the update pass when the camera changed (and at the first pass).
class QxSkyBoxUpdateCallback : public QxSpatialCallback
{
public:
    explicit QxSkyBoxUpdateCallback(QxSkyBox* skyBox) : mSkyBox(skyBox) {}

    // The sky box goes before its node may: it lets go of its callback first.
    void forgetSkyBox() { mSkyBox = nullptr; }

    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial*, QxUpdateVisitor* visitor) override
    {
        // The sky box is null once its destructor has called forgetSkyBox; another holder of the
        // node may still have it updated after that.
        if (type != QxSpatial::eUpdateCallback || !mSkyBox || !visitor)
            return;
        const QxCamera2* camera = visitor->getCamera();
        // A pass without a camera leaves mInitialised false, so the first pass that has one
        // refreshes the values even if that camera reports no change.
        if (!camera || (mInitialised && !camera->hasChanged()))
            return;
        mInitialised = true;
        mSkyBox->updateValues(camera);
    }

private:
    QxSkyBox* mSkyBox;
    bool mInitialised = false;
};

// Gives null when the instance, its first pass or the pass's parameters are missing;
// setDeclaredValue and setDeclaredSampler take that as nothing to do.
QxShaderParameters* firstPassParameters(QxRenderingTechniqueInstance* instance)
{
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    return pass ? pass->getShaderParameters() : nullptr;
}

// Plugs the value in under a name the pass declares; other names are left alone.
void setDeclaredValue(QxShaderParameters* parameters, const char* name, QxShaderValue* value)
{
    if (!parameters || !value)
        return;
    const int index = parameters->getValueIndex(name);
    if (index >= 0)
        parameters->setValue(index, name, value);
}

void setDeclaredSampler(QxShaderParameters* parameters, const char* name, QxGraphicsTexture* texture)
{
    if (!parameters)
        return;
    if (QxTextureSampler* sampler = parameters->editSampler(parameters->getSamplerIndex(name)))
        sampler->setTexture(texture);
}

QxRefPtr<QxIndexBuffer> makeIndices(const std::uint16_t* values, int count, unsigned usage)
{
    // The element size of 2 has to match std::uint16_t, as the copy below writes two bytes per
    // index: 72 for the cube form's 36 indices, 12 for the six of a single face.
    QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(count, 2, int(usage)));
    std::memcpy(indices->getData()->getData(), values, sizeof(std::uint16_t) * size_t(count));
    return indices;
}

} // namespace

QxSkyBox::QxSkyBox(QxEngine::QxSceneHost& host, const QxRenderer& renderer)
{
    QxRenderingTechniqueLibrary* techniques = host.getTechniqueLibrary();
    QxRenderingTechnique* sky = techniques ? techniques->find("sky") : nullptr;
    // Returning here leaves the node, the model and the values null and mCubeForm false, a state
    // the destructor and updateValues check for.
    if (!sky)
        return;
    // The form has to be settled before the vertex format is chosen, because only the six-face
    // form carries texture coordinates.
    const QxStateSet* pass = sky->getPassStateSet(0);
    mCubeForm = renderer.supportsEnhancedShaders() && pass && pass->getProgram();

    const QxConfig* config = host.getConfig();
    const QxConfigFlags flags = config ? config->getFlags() : QxConfigFlags();
    const unsigned indexUsage = flags.indexBufferMode(QxGraphicsBuffer::eUsageStatic);
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(mCubeForm ? "P3f" : "P3fT02f"));
    // Six faces of four corners. Faces do not share corners, so each can have its own texture
    // coordinates and be drawn from four consecutive vertices.
    QxRefPtr<QxVertexBuffer> vertices(
        new QxVertexBuffer(format.get(), 24, int(flags.vertexBufferMode(QxGraphicsBuffer::eUsageStatic))));
    std::memset(vertices->getData()->getData(), 0, vertices->getData()->getSize());
    {
        QxVertexCursor cursor(vertices.get());
        for (int face = 0; face < 6; ++face) {
            for (int corner = 0; corner < 4; ++corner) {
                // Vertices lie face after face: corner 1 of face 2 is vertex 9, nine strides from
                // the start. The index orders in both build methods count on this layout.
                const int offset = (4 * face + corner) * cursor.mStride;
                std::memcpy(cursor.mPosition + offset, mscCorners[face][corner], sizeof mscCorners[face][corner]);
                // The same loop serves both formats: coordinates are written only where the vertex
                // has a place for them.
                if (cursor.mTexCoord[0])
                    std::memcpy(cursor.mTexCoord[0] + offset, mscFaceTexCoords[corner],
                                sizeof mscFaceTexCoords[corner]);
            }
        }
    }
    // Either method sets mModel, which the visual below is made from, so this has to come before
    // the node is put together.
    if (mCubeForm)
        buildCubeForm(host, renderer, vertices.get(), indexUsage);
    else
        buildSixFaces(host, vertices.get(), indexUsage);

    mNode = new QxNode();
    mNode->setName("sky");
    if (const QxSpatialTag& cull = host.getTagMap()->getOrCreateTag("cull"); cull.isValid())
        mNode->setContext(cull, new QxIntContext(eCullAlwaysSubtree));
    // Without a registry or a "background" bin the node gets no bin from here, but it still joins
    // the scene.
    if (QxRenderBinRegistry* bins = host.getRenderBinRegistry())
        if (QxRenderBin* background = bins->getBin("background"))
            mNode->editRenderContext()->setRenderBin(background);
    // Attached before the node enters the scene, so the first update pass that reaches the sky
    // with a camera already fills its values.
    mNode->addUpdateCallback(new QxSkyBoxUpdateCallback(this));
    QxRefPtr<QxVisual> visual(new QxVisual(mModel.get()));
    mNode->addChild(visual.get());
    QxNode* root = host.getSceneRoot();
    root->addChild(mNode.get());
}

// Makes a single batch for the whole cube, as one texture and one technique instance serve all
// faces. The technique library is used unchecked because the constructor calls this only after
// finding "sky" in it.
void QxSkyBox::buildCubeForm(QxEngine::QxSceneHost& host, const QxRenderer& renderer, QxVertexBuffer* vertices,
                             unsigned indexUsage)
{
    if (QxTextureLibrary* textures = host.getTextureLibrary())
        mCubeTexture = textures->getTexture(QxModel::getTextureSlotName(QxModel::eSkyBox));
    // The cube's picture is a strip of its six faces.
    if (mCubeTexture && mCubeTexture->getPictureUse().empty())
        mCubeTexture->setPictureUse("the sky", 6 * QxInputLimits::getCurrent().mSkyFacePixels);
    // This is a separate question from the enhanced support the constructor asked about. Without
    // shaders both projection values stay null and no value is plugged into the pass.
    const bool shaders = renderer.supportsShaders();
    if (shaders) {
        mProjectionViewValue = new QxSkyProjectionViewValue(true);
        mProjectionValue = new QxSkyProjectionValue();
    }
    mViewValue = new QxSkyViewValue(true);

    std::uint16_t order[36];
    for (int face = 0; face < 6; ++face) {
        // Face 2 starts at vertex 8 and gives 8, 9, 10 and 10, 9, 11: two triangles sharing the
        // edge from 9 to 10, both counter-clockwise seen from outside the cube.
        const std::uint16_t b = std::uint16_t(4 * face);
        const std::uint16_t quad[6] = {b,
                                       std::uint16_t(b + 1),
                                       std::uint16_t(b + 2),
                                       std::uint16_t(b + 2),
                                       std::uint16_t(b + 1),
                                       std::uint16_t(b + 3)};
        // Six indices per face, so face 2 fills entries 12 to 17 of the 36.
        std::memcpy(order + 6 * face, quad, sizeof quad);
    }
    QxRefPtr<QxRenderingTechniqueInstance> instance(host.getTechniqueLibrary()->createInstance("sky"));
    QxShaderParameters* parameters = firstPassParameters(instance.get());
    setDeclaredSampler(parameters, "sDiffuseCube", mCubeTexture.get());
    if (shaders) {
        setDeclaredValue(parameters, "uPVMatrix", mProjectionViewValue.get());
        setDeclaredValue(parameters, "uPMatrix", mProjectionValue.get());
        setDeclaredValue(parameters, "uVMatrix", mViewValue.get());
    }
    QxRefPtr<QxGeometry> geometry(
        new QxGeometry(QxGeometry::eTriangles, vertices, makeIndices(order, 36, indexUsage).get()));
    mModel = new QxModel();
    mModel->addRenderBatch(new QxRenderBatch(geometry.get(), instance.get()));
}

// Makes six batches over the one vertex buffer. Each has its own indices and its own technique
// instance, since every face needs a different texture under the same sampler name. The projection
// and view values are shared by all six, so a single updateValues serves every face; a combined
// projection-view value is not made here.
void QxSkyBox::buildSixFaces(QxEngine::QxSceneHost& host, QxVertexBuffer* vertices, unsigned indexUsage)
{
    mProjectionValue = new QxSkyProjectionValue();
    // The face textures are made upside down for the sky: the half turn puts them right.
    mViewValue = new QxSkyViewValue(false);
    mModel = new QxModel();

    const char* defaultBase = QxModel::getTextureSlotName(QxModel::eSkyBox);
    // The slot name stands unless a selected dataset supplies another; it is also the default
    // handed to that lookup.
    std::string baseName = defaultBase;
    if (const QxConfig* config = host.getConfig(); config && config->hasSelectedDataset())
        config->getSelectedDataset().mNode.getString("./skyBox/@resourceBaseName", baseName, defaultBase);
    QxTextureLibrary* textures = host.getTextureLibrary();
    for (int face = 0; face < 6; ++face) {
        const std::uint16_t b = std::uint16_t(4 * face);
        // Face 3 starts at vertex 12 and gives 12, 14, 13 and 14, 15, 13. These triangles wind the
        // opposite way to the cube form's, so exchanging the two orders would swap which side
        // counts as the front.
        const std::uint16_t order[6] = {b,
                                        std::uint16_t(b + 2),
                                        std::uint16_t(b + 1),
                                        std::uint16_t(b + 2),
                                        std::uint16_t(b + 3),
                                        std::uint16_t(b + 1)};
        QxRefPtr<QxRenderingTechniqueInstance> instance(host.getTechniqueLibrary()->createInstance("sky"));
        QxRefPtr<QxGeometry> geometry(
            new QxGeometry(QxGeometry::eTriangles, vertices, makeIndices(order, 6, indexUsage).get()));
        mModel->addRenderBatch(new QxRenderBatch(geometry.get(), instance.get()));
        // The face number is appended to the base name, so "eSkyBox" leads to "eSkyBox0" up to
        // "eSkyBox5". Without a library the entry is null.
        mFaceTextures[face] = textures ? textures->getTexture(baseName + std::to_string(face)) : nullptr;
        // A texture that already has a use keeps it. The limit set here is for one face, a sixth
        // of what the cube's strip gets.
        if (mFaceTextures[face] && mFaceTextures[face]->getPictureUse().empty())
            mFaceTextures[face]->setPictureUse("face " + std::to_string(face) + " of the sky",
                                               QxInputLimits::getCurrent().mSkyFacePixels);
        QxShaderParameters* parameters = firstPassParameters(instance.get());
        setDeclaredSampler(parameters, "sDiffuse", mFaceTextures[face].get());
        setDeclaredValue(parameters, "uPMatrix", mProjectionValue.get());
        setDeclaredValue(parameters, "uVMatrix", mViewValue.get());
    }
}

QxSkyBox::~QxSkyBox()
{
    for (QxRefPtr<QxGraphicsTexture>& texture : mFaceTextures)
        texture = nullptr;
    mModel = nullptr;
    mCubeTexture = nullptr;
    mProjectionViewValue = nullptr;
    mProjectionValue = nullptr;
    mViewValue = nullptr;
    // Without a "sky" technique no node was made, so there is no callback to cut and nothing to
    // detach.
    if (!mNode)
        return;
    // Whoever still holds the node keeps a callback that no longer reaches this sky box.
    for (const QxRefPtr<QxSpatialCallback>& callback : mNode->getUpdateCallbacks())
        if (auto* own = dynamic_cast<QxSkyBoxUpdateCallback*>(callback.get()))
            own->forgetSkyBox();
    // The scene root has its own hold on the node, so dropping mNode alone would leave the sky in
    // the scene.
    mNode->detachFromParent();
    mNode = nullptr;
}

// The six-face form never sets mCubeTexture, so there the answer is false whatever its face
// textures hold, and the colour buffer still gets cleared.
bool QxSkyBox::coversBackground() const
{
    // A file texture gives its pixels up once the renderer has uploaded them: realised counts as loaded.
    return mCubeTexture && (mCubeTexture->hasPixels() || mCubeTexture->getRealisation());
}

QxGraphicsTexture* QxSkyBox::getFaceTexture(int face) const
{
    return face >= 0 && face < 6 ? mFaceTextures[face].get() : nullptr;
}

void QxSkyBox::updateValues(const QxCamera2* camera)
{
    // Which values exist depends on the form: six faces have no combined one, and a cube built
    // without shader support has only the view value. The null test skips the rest.
    for (QxShaderValue* value : {mProjectionValue.get(), mViewValue.get(), mProjectionViewValue.get()})
        if (value)
            value->update(nullptr, camera);
}
