// The draw of one geometry.
#include "maths/QxDoubleProduct.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkIndexBuffer.h"
#include "renderer/vulkan/QxVkModelBlockRing.h"
#include "renderer/vulkan/QxVkPipelineWrapper.h"
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "renderer/vulkan/QxVkStateSet.h"
#include "renderer/vulkan/QxVkVertexBuffer.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Writes the value of `name` among the parameters (`count` floats: 16 for a matrix, 4 for a colour, 1 for a
// factor), or `fallback` when they hold no float value of that size under the name.
void writeMember(unsigned char* block, uint32_t offset, const QxShaderParameters* parameters, const char* name,
                 int count, const float* fallback)
{
    const int index = parameters ? parameters->getValueIndex(name) : -1;
    const QxShaderValue* value = index >= 0 ? parameters->getValue(index) : nullptr;
    const bool usable = value && value->getKind() != QxShaderValue::eCT_Int1 && value->getData() &&
                        value->getComponentCount() == count;
    std::memcpy(block + offset, usable ? value->getFloats() : fallback, sizeof(float) * count);
}

// The model block of one draw: the parameters' values of the block's members, or their defaults.
void fillModelBlock(unsigned char* block, const QxShaderParameters* parameters)
{
    static const float sIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float sWhite[4] = {1, 1, 1, 1};
    static const float sOne = 1.0f;
    writeMember(block, QxVkModelBlockRing::mscWMatrixOffset, parameters, "uWMatrix", 16, sIdentity);
    writeMember(block, QxVkModelBlockRing::mscDiffuseMatrixOffset, parameters, "uDiffuseMatrix", 16, sIdentity);
    writeMember(block, QxVkModelBlockRing::mscUniformColorOffset, parameters, "uUniformColor", 4, sWhite);
    writeMember(block, QxVkModelBlockRing::mscCMatrixOffset, parameters, "uCMatrix", 16, sIdentity);
    writeMember(block, QxVkModelBlockRing::mscLayerAlphaOffset, parameters, "uLayerAlpha", 1, &sOne);
    writeMember(block, QxVkModelBlockRing::mscAlphaOffset, parameters, "uAlpha", 1, &sOne);
}

void put(unsigned char* block, uint32_t offset, const float* values, int count)
{
    std::memcpy(block + offset, values, sizeof(float) * size_t(count));
}

// The steps of the block the pipeline switches on: the alpha reference, the fog, and the material and lights,
// taken from the state set's chain as the other back end takes them.
void fillShadingBlock(unsigned char* block, const QxVkPipelineKey& key, const QxStateSet& stateSet)
{
    using Ring = QxVkModelBlockRing;
    if (key.mAlphaTest) {
        const QxAlphaState* alpha = stateSet.getAlphaState();
        const float reference = alpha ? alpha->getReference() : 0.0f;
        put(block, Ring::mscAlphaRefOffset, &reference, 1);
    }
    if (key.mFog) {
        if (const QxFogState* fog = stateSet.getFogState()) {
            const float range[3] = {fog->getStart(), fog->getEnd(), fog->getDensity()};
            put(block, Ring::mscFogColorOffset, fog->getColor().data(), 4);
            put(block, Ring::mscFogOffset, range, 3);
        }
    }
    if (!key.mLighting)
        return;
    const QxLightingState* lighting = stateSet.getLightingState();
    const int lights = lighting ? std::clamp(lighting->getNumLights(), 0, QxLightingState::mscMaxLights) : 0;
    const int32_t count = lights;
    std::memcpy(block + Ring::mscNumLightsOffset, &count, sizeof count);
    // The defaults of a state that was never set (those of QxMaterialState and QxLightState).
    static const float sMaterial[17] = {0.2f, 0.2f, 0.2f, 1, 0.8f, 0.8f, 0.8f, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const float sLight[24] = {0, 0, 1, 0, 0, 0, -1, 180, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    if (const QxMaterialState* material = stateSet.getMaterialState()) {
        const float shininess = material->getShininess();
        put(block, Ring::mscMaterialOffset, material->getAmbient().data(), 4);
        put(block, Ring::mscMaterialOffset + 16, material->getDiffuse().data(), 4);
        put(block, Ring::mscMaterialOffset + 32, material->getSpecular().data(), 4);
        put(block, Ring::mscMaterialOffset + 48, material->getEmission().data(), 4);
        put(block, Ring::mscMaterialOffset + 64, &shininess, 1);
    } else {
        put(block, Ring::mscMaterialOffset, sMaterial, 17);
    }
    for (int i = 0; i < lights; ++i) {
        const uint32_t at = Ring::mscLightsOffset + uint32_t(i) * Ring::mscLightSize;
        const QxLightState* light = lighting->getLight(i);
        if (!light) {
            put(block, at, sLight, 24);
            continue;
        }
        const float scalars[5] = {light->getCutoff(), light->getExponent(), light->getConstAtt(),
                                  light->getLinAtt(), light->getQuadAtt()};
        put(block, at, light->getPosition().data(), 4);
        put(block, at + 16, light->getDirection().data(), 3);
        put(block, at + 28, scalars, 5);
        put(block, at + 48, light->getAmbient().data(), 4);
        put(block, at + 64, light->getDiffuse().data(), 4);
        put(block, at + 80, light->getSpecular().data(), 4);
    }
}

// P x V x W for a pipeline that places vertices by it, from the camera's product (double) and the block's W,
// rounded to float once at the end, as the other back end hands its one matrix.
void fillProduct(unsigned char* block, const double* cameraProduct)
{
    using Ring = QxVkModelBlockRing;
    float world[16];
    std::memcpy(world, block + Ring::mscWMatrixOffset, sizeof world);
    double exact[16];
    multiplyInDouble(cameraProduct, world, exact);
    float product[16];
    for (int i = 0; i < 16; ++i)
        product[i] = float(exact[i]);
    put(block, Ring::mscPVWMatrixOffset, product, 16);
}

} // namespace

void QxVkRenderer::drawGeometry(const QxGeometry* geometry)
{
    if (!geometry)
        return;
    if (!mRecording) {
        warnOnce("draw outside a frame", "a draw is refused: no frame is being recorded");
        return;
    }
    const QxVkFrameData& frame = mContext.getFrameData();
    const VkCommandBuffer commands = frame.mDrawCommandBuffer;
    const uint32_t slot = frame.mInFlightFrame;

    const QxStateSet* stateSet = getCurrentStateSet();
    const std::shared_ptr<QxVkStateSet> set = stateSet ? findStateSet(stateSet) : nullptr;
    if (!set) {
        warnOnce("draw without state set", "a draw is refused: no realised state set is current");
        return;
    }
    const int type = geometry->getPrimitiveType();
    if (type < QxGeometry::ePoints || type > QxGeometry::eTriangleFan) {
        warnOnce("primitive " + std::to_string(type),
                 "a draw is refused: primitive type " + std::to_string(type) + " has no Vulkan topology");
        return;
    }
    const QxVertexBuffer* vertices = geometry->getVertexBuffer();
    const QxVertexFormat* format = vertices ? vertices->getFormat() : nullptr;
    const std::shared_ptr<QxVkVertexBuffer> vertexBuffer = vertices ? findVertexBuffer(vertices) : nullptr;
    if (!format || !vertexBuffer || !vertexBuffer->isReady()) {
        warnOnce("draw without vertices", "a draw is refused: its vertex buffer is not realised or has no bytes");
        return;
    }
    const uint32_t vertexCount =
        static_cast<uint32_t>(vertices->getNbVertices() > 0 ? vertices->getNbVertices() : 0);
    if (VkDeviceSize(vertexCount) * VkDeviceSize(format->getStride() > 0 ? format->getStride() : 0) >
        vertexBuffer->getSize()) {
        warnOnce("vertices beyond buffer",
                 "a draw is refused: its vertices need more bytes than its buffer holds");
        return;
    }

    std::shared_ptr<QxVkIndexBuffer> indexBuffer;
    if (const QxIndexBuffer* indices = geometry->getIndexBuffer()) {
        indexBuffer = findIndexBuffer(indices);
        if (!indexBuffer || !QxVkIndexBuffer::isBindableIndexSize(indexBuffer->getIndexSize())) {
            warnOnce("index size " + std::to_string(indices->getElementSize()),
                     "an indexed draw is refused: indices of " + std::to_string(indices->getElementSize()) +
                         " bytes cannot be bound (2 and 4 can)");
            return;
        }
        if (indexBuffer->getIndexCount() == 0)
            return;
        // An index past the vertices would read beyond the vertex buffer.
        if (indexBuffer->getMaxIndex() >= vertexCount) {
            warnOnce("index range", "an indexed draw is refused: an index (" +
                                        std::to_string(indexBuffer->getMaxIndex()) + ") points past its " +
                                        std::to_string(vertexCount) + " vertices");
            return;
        }
    } else if (vertexCount == 0) {
        return;
    }

    const unsigned idle = set->idleSteps() |
                          (vertexBuffer->hasOpaqueColors() ? QxVkPipelineKey::eOpaqueVertices : 0u) |
                          (set->hasOpaqueTexture() ? QxVkPipelineKey::eOpaqueTexture : 0u);
    QxVkPipelineWrapper* pipeline =
        mContext.findPipeline(static_cast<const QxVkRenderState*>(mRenderState), format, type, idle);
    if (!pipeline) {
        warnOnce("draw without pipeline", "a draw is refused: no pipeline could be made for its state set");
        return;
    }
    // The block's bytes first, in a scratch block whose members left unwritten are zero, so that two
    // draws of the same values compare equal.
    alignas(16) unsigned char values[QxVkModelBlockRing::mscBlockSize] = {};
    fillModelBlock(values, getCurrentShaderParameters());
    fillShadingBlock(values, pipeline->getKey(), *stateSet);
    if (pipeline->getKey().mPVWMatrix)
        fillProduct(values, set->getCameraProduct(mContext));
    // The block: the frame's last one when it holds the same bytes, else a new one. A new one before the
    // descriptor set: a full ring gives the slot a new buffer, which the set must name.
    uint32_t blockOffset = 0;
    const bool sameBlock =
        mLastBlockFrame == frame.mFrameSerial && mLastBlockBuffer == mModelBlocks.getBuffer(slot) &&
        mLastBlockBuffer != VK_NULL_HANDLE && std::memcmp(values, mLastBlock, sizeof values) == 0;
    if (sameBlock) {
        blockOffset = mLastBlockOffset;
    } else {
        void* block = nullptr;
        if (!mModelBlocks.allocate(mContext, slot, blockOffset, block)) {
            warnOnce("no model block", "a draw is refused: no buffer for its model uniform block could be made");
            return;
        }
        std::memcpy(block, values, sizeof values);
        std::memcpy(mLastBlock, values, sizeof values);
        mLastBlockBuffer = mModelBlocks.getBuffer(slot);
        mLastBlockOffset = blockOffset;
        mLastBlockFrame = frame.mFrameSerial;
    }
    const VkDescriptorSet descriptorSet = set->prepareDescriptorSet(mContext, *pipeline);
    if (descriptorSet == VK_NULL_HANDLE)
        return;

    keepForFrame(set);
    keepForFrame(vertexBuffer);
    if (indexBuffer)
        keepForFrame(indexBuffer);
    if (pipeline->mVkPipeline != mBoundPipeline) {
        pipeline->bind(commands);
        mBoundPipeline = pipeline->mVkPipeline;
    }
    if (descriptorSet != mBoundDescriptorSet || pipeline->mPipelineLayout != mBoundPipelineLayout ||
        blockOffset != mBoundBlockOffset) {
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->mPipelineLayout, 0, 1,
                                &descriptorSet, 1, &blockOffset);
        mBoundDescriptorSet = descriptorSet;
        mBoundPipelineLayout = pipeline->mPipelineLayout;
        mBoundBlockOffset = blockOffset;
    }
    // Each command recorded costs the driver an allocation: buffers still bound are not bound again.
    if (vertexBuffer->getBuffer() != mBoundVertexBuffer && vertexBuffer->bind(commands))
        mBoundVertexBuffer = vertexBuffer->getBuffer();
    if (indexBuffer) {
        if (indexBuffer->getBuffer() != mBoundIndexBuffer && indexBuffer->bind(commands))
            mBoundIndexBuffer = indexBuffer->getBuffer();
        vkCmdDrawIndexed(commands, indexBuffer->getIndexCount(), 1, 0, 0, 0);
    } else {
        vkCmdDraw(commands, vertexCount, 1, 0, 0);
    }
}
