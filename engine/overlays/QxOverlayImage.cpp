/*
 * Turns one element of the selected dataset into a window-filling quad under the scene root. The
 * constructor reads the attributes, creates the node and calls update. That calls buildBatch for
 * geometry, texture and technique, then writeTextureCoordinates for the part that depends on the
 * window size. Later updates keep the batch until the window needs a larger texture size. Without
 * the element the node stays null, and update and the destructor have nothing to do, whereas
 * setColor needs a batch.
 */
#include "overlays/QxOverlayImage.h"

#include "application/loading/QxConfig.h"
#include "bounds/QxBoundingBox.h"
#include "foundation/QxStringToolbox.h"
#include "hosts/QxSceneHost.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// The order must match the ScaleMode values, because parseScaleMode returns the index found here
// as the mode.
const char* const mscScaleModeNames[] = {"eRepeat", "eNoScale", "eShowAll", "eExactFit"};
const char* const mscOwnTexture = "qx:eTexture";

// The smallest power of two not below the value (1 for 0).
int nextPowerOfTwo(unsigned value)
{
    unsigned power = 1;
    // 1080 gives 2048, and 1024 stays 1024. The cap at 2^30 stops the shift while the result still
    // fits an int.
    while (power < value && power < (1u << 30))
        power <<= 1;
    return int(power);
}

// Writes red first whatever the machine's byte order: 0x11223344 becomes the bytes 0x11, 0x22,
// 0x33, 0x44.
void writeColor(unsigned char* out, std::uint32_t rgba)
{
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<unsigned char>((rgba >> (24 - 8 * c)) & 0xffu);
}

} // namespace

QxOverlayImage::QxOverlayImage(QxEngine::QxSceneHost& host, const std::string& elementName) : mHost(host)
{
    const QxConfig* config = host.getConfig();
    if (!config || !config->hasSelectedDataset())
        return;
    QxXmlNode element = config->getSelectedDataset().mNode.select(elementName);
    if (!element.hasNext())
        return;
    // Steps onto the first match, whose attributes are read below. Further elements of the same
    // name are ignored.
    element.next();
    std::string text;
    element.getString("@resource", mResource, "");
    element.getString("@color1", text, "0x000000ff");
    mColor1 = static_cast<std::uint32_t>(QxStringToolbox::parseHex(text, 16));
    element.getString("@color2", text, "0xffffffff");
    mColor2 = static_cast<std::uint32_t>(QxStringToolbox::parseHex(text, 16));
    element.getString("@flipVertically", text, "");
    mFlipVertically = QxStringToolbox::toBool(text);
    element.getString("@flipHorizontally", text, "");
    mFlipHorizontally = QxStringToolbox::toBool(text);
    // These are starting sizes. The update call below raises them if the window needs more.
    element.getInt("@textureWidth", mTextureWidth, 1024);
    element.getInt("@textureHeight", mTextureHeight, 1024);
    element.getString("@scaleMode", text, "eRepeat");
    mScaleMode = parseScaleMode(text);
    element.getFloat("@widthInPixel", mWidthInPixel, 0.0f);
    element.getFloat("@heightInPixel", mHeightInPixel, 0.0f);
    element.getFloat("@ratio", mRatio, 1.0f);

    mNode = new QxVisual();
    mNode->setName("Overlay: " + elementName);
    if (QxRenderBinRegistry* bins = host.getRenderBinRegistry())
        if (QxRenderBin* background = bins->getBin("background"))
            mNode->editRenderContext()->setRenderBin(background);
    if (const QxSpatialTag& cull = host.getTagMap()->getOrCreateTag("cull"); cull.isValid())
        mNode->setContext(cull, new QxIntContext(eCullAlwaysSubtree));
    // The node has no batch yet, so this call always builds one. Model, quad and texture
    // coordinates are therefore complete before the node joins the scene.
    update();

    // The quad is drawn wherever the camera looks: an empty bound keeps it out of the depth range that the
    // cull measures for the clip planes.
    mNode->setLocalBound(new QxBoundingBox());
    mNode->setLocalBoundDirty(false, true);
    QxNode* root = host.getSceneRoot();
    root->addChild(mNode.get());
}

QxOverlayImage::~QxOverlayImage()
{
    // The scene root holds the node as a child, so releasing the reference alone would leave the
    // quad in the scene.
    if (mNode)
        mNode->detachFromParent();
    mNode = nullptr;
    mTexture = nullptr;
    mBatch = nullptr;
}

int QxOverlayImage::parseScaleMode(const std::string& name)
{
    const int index = QxStringToolbox::indexOf(name, mscScaleModeNames, 4);
    return index < 0 ? eRepeat : index;
}

void QxOverlayImage::update()
{
    if (!mNode)
        return;
    const QxScreenTransform screen = mHost.getScreen();
    const int side = std::max(nextPowerOfTwo(screen.mWidth), nextPowerOfTwo(screen.mHeight));
    bool rebuilt = false;
    // One short side is enough to replace both. A 1920 x 1080 window gives side 2048, so 1024 x
    // 1024 grows to 2048 x 2048, and 4096 x 1024 becomes 2048 x 2048 too. A window that shrinks
    // later changes nothing.
    if (mTextureWidth < side || mTextureHeight < side) {
        mTextureWidth = side;
        mTextureHeight = side;
        if (QxModel* model = mNode->getModel()) {
            auto& batches = model->getRenderBatches();
            // The old batch leaves the model, or it would be drawn along with its replacement.
            // This comes before mBatch is cleared because mBatch is the value searched for.
            batches.erase(std::remove(batches.begin(), batches.end(), mBatch), batches.end());
        }
        mBatch = nullptr;
    }
    if (!mBatch) {
        buildBatch();
        rebuilt = true;
    }
    // A new quad has no coordinates yet, whatever the flag says.
    if (mDirty || rebuilt)
        writeTextureCoordinates(float(screen.mWidth), float(screen.mHeight));
    mDirty = false;
}

void QxOverlayImage::buildBatch()
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4bT02f"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageMemory));
    // Only positions and colours are written in this method. The texture coordinates stay zero
    // until update fills them in.
    std::memset(vertices->getData()->getData(), 0, vertices->getData()->getSize());
    {
        // Top-left, bottom-left, top-right, bottom-right: the top pair takes the first colour.
        static const float corners[4][3] = {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}};
        QxVertexCursor cursor(vertices.get());
        for (int i = 0; i < 4; ++i) {
            std::memcpy(cursor.mPosition + i * cursor.mStride, corners[i], sizeof corners[i]);
            writeColor(cursor.mColorPtr + i * cursor.mStride, i % 2 == 0 ? mColor1 : mColor2);
        }
    }
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangleStrip, vertices.get(), nullptr));

    QxGraphicsTexture* texture = nullptr;
    if (mResource == mscOwnTexture) {
        // Each rebuild makes a new blank texture at the current size. What was drawn into the
        // former one is not carried over, and users of getOwnTexture have to ask for it again.
        mTexture = new QxTexture2D(QxGraphicsTexture::eRGBA8888, mTextureWidth, mTextureHeight, 1);
        if (QxDataBuffer* data = mTexture->getData())
            std::memset(data->getData(), 0, data->getSize());
        texture = mTexture.get();
    } else if (QxTextureLibrary* library = mHost.getTextureLibrary()) {
        texture = library->getTexture(mResource);
    }

    QxRenderingTechniqueLibrary* techniques = mHost.getTechniqueLibrary();
    // A null texture, whether from the library or for want of one, selects the plain gradient.
    QxRefPtr<QxRenderingTechniqueInstance> instance(
        techniques ? techniques->createInstance(texture ? "guiTextured" : "guiColored") : nullptr);
    if (texture && instance) {
        if (QxStateSet* pass = instance->getPassStateSet(0)) {
            if (QxShaderParameters* parameters = pass->getShaderParameters()) {
                if (QxTextureSampler* sampler = parameters->editSampler(parameters->getSamplerIndex("sDiffuse"))) {
                    sampler->setTexture(texture);
                    // Repeating is needed on both axes because the coordinates of eRepeat run past
                    // 1 across and below 0 downwards.
                    sampler->setClamp(0, QxTextureSampler::eSC_Repeat);
                    sampler->setClamp(1, QxTextureSampler::eSC_Repeat);
                    sampler->setMode(QxTextureSampler::eSM_Modulate);
                }
                QxShaderValue* hasColor = parameters->editValue(parameters->getValueIndex("uHasColor"));
                // The size check keeps the copy inside the value's storage. The copy bypasses the
                // setters, so the version is raised by hand to make the change known.
                if (hasColor && hasColor->getByteSize() >= int(sizeof(int))) {
                    const int one = 1;
                    std::memcpy(hasColor->getData(), &one, sizeof one);
                    hasColor->incrementVersion();
                }
            }
            // Without depth test and depth writes the quad cannot hide anything drawn after it.
            QxDepthState* depth = pass->editDepthState();
            depth->setEnabled(false);
            depth->setWritable(false);
        }
    }
    // Made even without a technique instance, so that mBatch is set and update does not build
    // again on every call.
    mBatch = new QxRenderBatch(geometry.get(), instance.get());
    // A rebuild finds the model of the first build and only adds the new batch to it.
    if (!mNode->getModel()) {
        QxRefPtr<QxModel> model(new QxModel());
        mNode->setModel(model.get());
    }
    mNode->getModel()->addRenderBatch(mBatch.get());
}

void QxOverlayImage::writeTextureCoordinates(float width, float height)
{
    if (mScaleMode < eRepeat || mScaleMode > eExactFit)
        return;
    // Slots A, B, C, D, in the unflipped order top-left, bottom-left, top-right, bottom-right.
    float slots[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    // eShowAll and eExactFit enter neither branch and keep the slots above, the whole texture from
    // 0 to 1 both ways.
    if (mScaleMode == eRepeat) {
        // An 800 x 600 window with tiles 200 pixels wide gives 4 across and -4 x 600 / 800 = -3
        // down. The top edge has v = 0, so the tiling is anchored at the top-left corner.
        const float across = mWidthInPixel != 0.0f ? width / mWidthInPixel : 1.0f;
        // Tiles stay square in pixels; an empty window has no height to fill.
        const float down = width > 0.0f ? -across * height / width : 0.0f;
        const float repeat[4][2] = {{0, 0}, {0, down}, {across, 0}, {across, down}};
        std::memcpy(slots, repeat, sizeof slots);
    } else if (mScaleMode == eNoScale) {
        // 800 pixels over a width of 1024 give u = 0.78. The sizes are the members that update
        // maintains, not ones asked of a library texture.
        const float u = mTextureWidth > 0 ? width / float(mTextureWidth) : 0.0f;
        const float v = mTextureHeight > 0 ? height / float(mTextureHeight) : 0.0f;
        const float noScale[4][2] = {{0, v}, {0, 0}, {u, v}, {u, 0}};
        std::memcpy(slots, noScale, sizeof slots);
    }
    // Which vertex receives slot A, B, C, D: one flag turns the picture by a half turn or upside down, both
    // mirror it left to right.
    static const int order[2][2][4] = {{{0, 1, 2, 3}, {1, 0, 3, 2}}, {{3, 2, 1, 0}, {2, 3, 0, 1}}};
    // mFlipVertically alone selects {3, 2, 1, 0}, the half turn: the top-left slot goes to the
    // bottom-right vertex. mFlipHorizontally alone selects {1, 0, 3, 2}, which swaps top and
    // bottom.
    const int* targets = order[mFlipVertically ? 1 : 0][mFlipHorizontally ? 1 : 0];
    QxVertexCursor cursor(mBatch->getGeometry()->getVertexBuffer());
    if (!cursor.mTexCoord[0])
        return;
    for (int slot = 0; slot < 4; ++slot)
        std::memcpy(cursor.mTexCoord[0] + targets[slot] * cursor.mStride, slots[slot], sizeof slots[slot]);
}

// Gives all four vertices one colour, which replaces the gradient in the buffer only. mColor1 and
// mColor2 keep the configured values, and a later rebuild uses those again.
void QxOverlayImage::setColor(const float rgba[4])
{
    assert(mBatch);
    QxVertexCursor cursor(mBatch->getGeometry()->getVertexBuffer());
    unsigned char bytes[4];
    // Clamped before the cast, because converting a float outside the range of a byte is
    // undefined. 0.5 becomes 127.
    for (int c = 0; c < 4; ++c)
        bytes[c] = static_cast<unsigned char>(std::clamp(rgba[c] * 255.0f, 0.0f, 255.0f));
    for (int i = 0; i < 4; ++i)
        std::memcpy(cursor.mColorPtr + i * cursor.mStride, bytes, sizeof bytes);
}
