#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRendererSerializers.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureDescriptor.h"
#include "textures/QxTextureSampler.h"

#include <cstring>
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

// The pass's own copy of a named value, or null when its parameters do not declare the name.
QxShaderValue* editPassValue(QxShaderParameters* parameters, const char* name)
{
    const int index = parameters ? parameters->getValueIndex(name) : -1;
    return index >= 0 ? parameters->editValue(index) : nullptr;
}

// The descriptor's texture, clamps and filter go into the pass's own sampler of that name; a name the pass
// does not sample is left out.
void applyDescriptor(QxShaderParameters* parameters, const std::string& samplerName,
                     const QxTextureDescriptor& descriptor)
{
    const int unit = parameters ? parameters->getSamplerIndex(samplerName) : -1;
    QxTextureSampler* sampler = unit >= 0 ? parameters->editSampler(unit) : nullptr;
    if (!sampler)
        return;
    sampler->setTexture(descriptor.getTexture());
    sampler->setClamp(0, descriptor.getWrapS());
    sampler->setClamp(1, descriptor.getWrapT());
    sampler->setClamp(2, descriptor.getWrapR());
    sampler->setFilter(descriptor.getFilter());
}

void setFirstInt(QxShaderValue* value, int32_t number)
{
    if (!value || value->getByteSize() < static_cast<int>(sizeof number))
        return;
    std::memcpy(value->getData(), &number, sizeof number);
    value->incrementVersion();
}

QxShaderParameters* firstPassParameters(QxRenderingTechniqueInstance* instance)
{
    QxStateSet* pass = instance && instance->getNbPasses() > 0 ? instance->getPassStateSet(0) : nullptr;
    return pass ? pass->getShaderParameters() : nullptr;
}

// The archived states become the first pass's: S is completed with default states where it has none, so
// the pass no longer inherits those kinds from its technique; the material's diffuse colour becomes the
// uniform colour of techniques that draw with one.
void applyStateSet(QxStateSet& archived, QxStateSet& pass)
{
    if (!archived.getMaterialState())
        archived.setMaterialState(new QxMaterialState());
    pass.setMaterialState(archived.getMaterialState());
    if (QxShaderValue* color = editPassValue(pass.getShaderParameters(), "uUniformColor")) {
        const QxVec4f& diffuse = archived.getMaterialState()->getDiffuse();
        color->setFloats(diffuse.data(), 4);
    }
    if (!archived.getBlendState())
        archived.setBlendState(new QxBlendState());
    pass.setBlendState(archived.getBlendState());
    if (!archived.getAlphaState())
        archived.setAlphaState(new QxAlphaState());
    pass.setAlphaState(archived.getAlphaState());
}

// An archived technique's first pass learns which maps the batch has: the known map names switch their
// "uHas...Map" flag on and reach the sampler under its shader name; environment maps always clamp.
void applyArchivedDescriptors(QxRenderBatch& batch, QxShaderParameters* parameters)
{
    struct Map
    {
        const char* archived;
        const char* sampler;
        const char* flag;
        bool clamped;
    };
    static const Map maps[] = {{"diffuse", "sDiffuse", "uHasDiffuseMap", false},
                               {"normal", "sNormal", "uHasNormalMap", false},
                               {"env", "sEnv", "uHasEnvMap", true}};
    for (const auto& [name, descriptor] : batch.getTextureDescriptors()) {
        if (!descriptor)
            continue;
        std::string samplerName = name;
        for (const Map& map : maps) {
            if (name != map.archived && name != map.sampler)
                continue;
            setFirstInt(editPassValue(parameters, map.flag), 1);
            samplerName = map.sampler;
            if (map.clamped) {
                descriptor->setWrapS(QxTextureSampler::eSC_ClampEdge);
                descriptor->setWrapT(QxTextureSampler::eSC_ClampEdge);
                descriptor->setWrapR(QxTextureSampler::eSC_ClampEdge);
            }
        }
        applyDescriptor(parameters, samplerName, *descriptor);
    }
}

// The technique a batch archived without one gets, from what its vertices carry, configured for them:
// textured when there are coordinates of set 0 and a texture, coloured when there are colours, else one
// uniform grey.
QxRenderingTechniqueInstance* chooseTechnique(const QxRenderingTechniqueLibrary& library,
                                              const QxVertexFormat& format, QxRenderBatch& batch,
                                              bool hasDescriptor)
{
    if (hasDescriptor && format.findAttribute(QxVertexFormat::eTexCoord0, 0)) {
        QxRenderingTechniqueInstance* instance = library.createInstance("sceneTexturedWithTransformWithLight");
        QxShaderParameters* parameters = firstPassParameters(instance);
        for (const auto& [name, descriptor] : batch.getTextureDescriptors())
            if (descriptor)
                applyDescriptor(parameters, name == "diffuse" ? "sDiffuse" : name, *descriptor);
        return instance;
    }
    if (format.findAttribute(QxVertexFormat::eColor, 0))
        return library.createInstance("sceneColoredWithTransform");
    QxRenderingTechniqueInstance* instance = library.createInstance("sceneUniformColorWithTransform");
    static const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    if (QxShaderValue* color = editPassValue(firstPassParameters(instance), "uUniformColor"))
        color->setFloats(grey, 4);
    return instance;
}

// Never fails on value types: each property falls back (count 0, no technique, empty name, null objects).
// Fails when the geometry is missing or has no vertices to draw (a mesh that could not be decoded): the
// model keeps a null entry instead of a batch nobody can draw. Techniques come from the read context's
// library; without one the batch gets none.
template <bool WithTechnique> bool readRenderBatch(QxObject& object, QxArchiveReadContext& context)
{
    auto& batch = static_cast<QxRenderBatch&>(object);
    QxRefPtr<QxObject> read = readObjectOf(context, "geometry", "QxGeometry");
    auto* geometry = static_cast<QxGeometry*>(read.get());
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    const QxVertexFormat* format = vertices ? vertices->getFormat() : nullptr;
    if (!format)
        return false;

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
        QxStateSet* pass = instance && instance->getNbPasses() > 0 ? instance->getPassStateSet(0) : nullptr;
        if (stateSet && pass)
            applyStateSet(static_cast<QxStateSet&>(*stateSet), *pass);
        if (pass)
            applyArchivedDescriptors(batch, pass->getShaderParameters());
    } else if (library) {
        QxRefPtr<QxRenderingTechniqueInstance> instance(chooseTechnique(*library, *format, batch, hasDescriptor));
        if (WithTechnique || !batch.getTechnique())
            batch.setTechnique(instance.get());
    }
    batch.setGeometry(geometry);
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
