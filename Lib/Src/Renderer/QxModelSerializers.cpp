#include "Renderer/QxAlphaState.h"
#include "Renderer/QxBlendState.h"
#include "Renderer/QxMaterialState.h"
#include "Renderer/QxModel.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxRendererSerializers.h"
#include "Renderer/QxRenderingTechnique.h"
#include "Renderer/QxRenderingTechniqueInstance.h"
#include "Renderer/QxRenderingTechniqueLibrary.h"
#include "Renderer/QxStateSet.h"
#include "Renderer/QxTextureDescriptor.h"
#include "Renderer/QxVertexBuffer.h"
#include "archive/QxArchiveReadContext.h"
#include "archive/QxArchiveWriteContext.h"
#include "objects/QxGeometry.h"

#include <vector>

using QxPropertyReading::boundedCount;
using QxPropertyReading::readObjectOf;

namespace {

// Null batches and batches without a serializer are left out of the count.
void writeModel(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    std::vector<QxRefPtr<QxArchiveNode>> batches;
    for (const QxRefPtr<QxRenderBatch>& batch : static_cast<QxModel&>(object).getRenderBatches())
        if (QxRefPtr<QxArchiveNode> batchNode = context.createObjectNode("renderBatch", batch.get()))
            batches.push_back(batchNode);
    node.addValue("renderBatchCount", static_cast<int32_t>(batches.size()));
    node.addChildren(batches);
}

// Never fails: without a count the model stays empty; an entry that is not a batch stays null.
bool readModel(QxObject& object, QxArchiveReadContext& context)
{
    int32_t count = 0;
    if (!context.readValue(count))
        return true;
    auto& batches = static_cast<QxModel&>(object).getRenderBatches();
    batches.resize(static_cast<size_t>(boundedCount(context, count)));
    for (QxRefPtr<QxRenderBatch>& batch : batches) {
        QxRefPtr<QxObject> read = readObjectOf(context, "renderBatch", "QxRenderBatch");
        batch = static_cast<QxRenderBatch*>(read.get());
    }
    return true;
}

template <bool WithTechnique>
void writeRenderBatch(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& batch = static_cast<QxRenderBatch&>(object);
    node.addObject("geometry", batch.getGeometry(), context);
    // A descriptor without a node would leave its name paired with the next property: both are left out.
    std::vector<std::pair<std::string, QxRefPtr<QxArchiveNode>>> samplers;
    for (const auto& [name, descriptor] : batch.getTextureDescriptors())
        if (QxRefPtr<QxArchiveNode> samplerNode = context.createObjectNode("sampler", descriptor.get()))
            samplers.emplace_back(name, samplerNode);
    node.addValue("textureDescriptorCount", static_cast<int32_t>(samplers.size()));
    for (const auto& [name, samplerNode] : samplers) {
        node.addValue("samplerName", name);
        node.addChild(samplerNode);
    }
    if (!WithTechnique)
        return;
    QxRenderingTechniqueInstance* instance = batch.getTechnique();
    QxRenderingTechnique* technique = instance ? instance->getTechnique() : nullptr;
    node.addValue("hasRenderingTechnique", technique != nullptr);
    if (!technique)
        return;
    node.addValue("renderingTechniqueName", technique->getName());
    node.addObject("stateSet", instance->getNbPasses() > 0 ? instance->getPassStateSet(0) : nullptr, context);
}

// The archived states become the first pass's: S is completed with default states where it has none, so
// the pass no longer inherits those kinds from its technique.
void applyStateSet(QxStateSet& archived, QxStateSet& pass)
{
    if (!archived.getMaterialState())
        archived.setMaterialState(new QxMaterialState());
    pass.setMaterialState(archived.getMaterialState());
    if (!archived.getBlendState())
        archived.setBlendState(new QxBlendState());
    pass.setBlendState(archived.getBlendState());
    if (!archived.getAlphaState())
        archived.setAlphaState(new QxAlphaState());
    pass.setAlphaState(archived.getAlphaState());
}

// The technique a batch without an archived one gets, from what its vertices carry.
const char* techniqueFor(const QxGeometry* geometry, bool hasDescriptor)
{
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    const QxVertexFormat* format = vertices ? vertices->getFormat() : nullptr;
    if (format && hasDescriptor && format->findAttribute(QxVertexFormat::eTexCoord0, 0))
        return "sceneTexturedWithTransformWithLight";
    if (format && format->findAttribute(QxVertexFormat::eColor, 0))
        return "sceneColoredWithTransform";
    return "sceneUniformColorWithTransform";
}

// Never fails on value types: each property falls back (count 0, no technique, empty name, null objects).
// Techniques come from the read context's library; without one the batch gets none.
template <bool WithTechnique> bool readRenderBatch(QxObject& object, QxArchiveReadContext& context)
{
    auto& batch = static_cast<QxRenderBatch&>(object);
    QxRefPtr<QxObject> geometry = readObjectOf(context, "geometry", "QxGeometry");
    int32_t count = 0;
    context.readValue(count);
    count = boundedCount(context, count);
    bool hasDescriptor = false;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        context.readValue(name);
        QxRefPtr<QxObject> descriptor = readObjectOf(context, "sampler", "QxTextureDescriptor");
        batch.setTextureDescriptor(name, static_cast<QxTextureDescriptor*>(descriptor.get()));
        hasDescriptor = hasDescriptor || descriptor;
    }

    const QxRenderingTechniqueLibrary* library = context.getTechniqueLibrary();
    bool hasTechnique = false;
    if (WithTechnique)
        context.readValue(hasTechnique);
    if (hasTechnique) {
        std::string name;
        context.readValue(name);
        QxRefPtr<QxRenderingTechniqueInstance> instance(library ? library->createInstance(name) : nullptr);
        batch.setTechnique(instance.get());
        QxRefPtr<QxObject> stateSet = readObjectOf(context, "stateSet", "QxStateSet");
        if (stateSet && instance && instance->getNbPasses() > 0)
            applyStateSet(static_cast<QxStateSet&>(*stateSet), *instance->getPassStateSet(0));
    } else if (library && (WithTechnique || !batch.getTechnique())) {
        QxRefPtr<QxRenderingTechniqueInstance> instance(
            library->createInstance(techniqueFor(static_cast<QxGeometry*>(geometry.get()), hasDescriptor)));
        batch.setTechnique(instance.get());
    }
    batch.setGeometry(static_cast<QxGeometry*>(geometry.get()));
    return true;
}

} // namespace

namespace QxRendererSerializers {
const QxPropertySerializer::Layout mscModel{"QxModel", 1, &writeModel, &readModel};
const QxPropertySerializer::Layout mscRenderBatchV1{"QxRenderBatch", 1, &writeRenderBatch<false>,
                                                    &readRenderBatch<false>};
const QxPropertySerializer::Layout mscRenderBatchV2{"QxRenderBatch", 2, &writeRenderBatch<true>,
                                                    &readRenderBatch<true>};
} // namespace QxRendererSerializers
