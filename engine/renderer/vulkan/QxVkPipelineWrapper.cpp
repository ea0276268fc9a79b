/*
 * Builds one Vulkan graphics pipeline from a key and a vertex format, and hands out descriptor
 * sets that fit its layout. The constructor vets the key, then makes the layouts, the pipeline
 * that refers to them and the first descriptor pool, in that order; a failure after the vetting
 * tears down whatever exists. The vertex stage's SPIR-V is parsed to learn its inputs, and those
 * the format lacks are recorded in a location mask. That mask decides both whether the pipeline
 * declares a second vertex binding and whether bind() fills it.
 */
#include "renderer/vulkan/QxVkPipelineWrapper.h"

#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vkshaders/QxVkSpirvValidator.h"
#include "renderer/vulkan/QxVkContext.h"
#include "renderer/vulkan/QxVkGraphicsProgram.h"
#include "renderer/vulkan/QxVkVertexFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

namespace {

// Passed with __LINE__ to checkVkResult, so that a failed call can be traced to its place.
const char* const gFile = "engine/renderer/vulkan/QxVkPipelineWrapper";

// The scalar kind of a shader input, which decides the format of its stand-in.
enum class Numeric
{
    eFloat,
    eSigned,
    eUnsigned
};

// One location of the vertex stage. createPipeline() turns each entry into exactly one attribute
// description.
struct VertexInput
{
    uint32_t mLocation = 0;
    Numeric mNumeric = Numeric::eFloat;
};

// The inputs (with a location) of the "main" vertex entry point of a SPIR-V module: one entry per location
// (a matrix takes one per column). Empty for code that is not a vertex module.
std::vector<VertexInput> readVertexInputs(const std::string& code)
{
    std::vector<uint32_t> words;
    std::string reason;
    if (!QxVkSpirvValidator::validate(code, QxVkSpirvValidator::eVertex, words, reason))
        return {};
    // Numbers from the SPIR-V specification. The last three are operand values, not opcodes, and
    // are compared with operands only.
    enum : uint32_t
    {
        eOpEntryPoint = 15,
        eOpTypeInt = 21,
        eOpTypeFloat = 22,
        eOpTypeVector = 23,
        eOpTypeMatrix = 24,
        eOpTypePointer = 32,
        eOpVariable = 59,
        eOpDecorate = 71,
        eDecorationLocation = 30,
        eStorageInput = 1,
        eModelVertex = 0
    };
    // The walk only fills these tables, keyed by SPIR-V id; they are joined afterwards, so the
    // result does not depend on the order in which decorations, types and variables appear.
    std::vector<uint32_t> interface;
    std::map<uint32_t, uint32_t> locations;
    std::map<uint32_t, uint32_t> pointees;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> composites; // id -> (element type, count)
    std::map<uint32_t, Numeric> scalars;
    std::vector<std::pair<uint32_t, uint32_t>> inputs; // (variable, pointer type)
    // The first word of an instruction holds its length in words in the high half and its opcode
    // in the low half. 0x0004003B is opcode 59 (a variable) with a count of 4: this word and three
    // operands.
    for (size_t at = QxVkSpirvValidator::mscHeaderWords; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xffffu;
        // A count of zero would never advance the loop, and one that runs past the end would read
        // outside the words. What was gathered up to here is still used.
        if (count == 0 || at + count > words.size())
            break;
        const uint32_t* operands = &words[at + 1];
        const uint32_t n = count - 1;
        if (opcode == eOpEntryPoint && n >= 3 && operands[0] == eModelVertex) {
            // Model, id, the name's words (ending with a zero byte), then the interface ids.
            const char* name = reinterpret_cast<const char*>(operands + 2);
            // The length is bounded by the words left in the instruction, so a name without a zero
            // byte cannot be read beyond it.
            const size_t length = strnlen(name, (n - 2) * sizeof(uint32_t));
            // The terminating zero always takes part of a word. "main" has 4 bytes, so it fills 4
            // / 4 + 1 = 2 words, operands 2 and 3, and the interface ids start at operand 4.
            const uint32_t first = 2 + static_cast<uint32_t>(length / sizeof(uint32_t)) + 1;
            if (std::string(name, length) == "main" && first <= n)
                interface.assign(operands + first, operands + n);
        } else if (opcode == eOpDecorate && n >= 3 && operands[1] == eDecorationLocation) {
            locations[operands[0]] = operands[2];
        } else if (opcode == eOpTypeInt && n >= 3) {
            // The operands are result id, width and signedness; the width does not matter here.
            scalars[operands[0]] = operands[2] ? Numeric::eSigned : Numeric::eUnsigned;
        } else if (opcode == eOpTypeFloat && n >= 2) {
            scalars[operands[0]] = Numeric::eFloat;
        } else if ((opcode == eOpTypeVector || opcode == eOpTypeMatrix) && n >= 3) {
            // Vectors and matrices share the table, since both are an element type and a count. A
            // matrix is told apart later by its element being a composite itself.
            composites[operands[0]] = {operands[1], operands[2]};
        } else if (opcode == eOpTypePointer && n >= 3) {
            pointees[operands[0]] = operands[2];
        } else if (opcode == eOpVariable && n >= 3 && operands[2] == eStorageInput) {
            // The instruction gives the pointer type before the variable's id; the pair is stored
            // the other way round.
            inputs.emplace_back(operands[1], operands[0]);
        }
        at += count;
    }
    std::vector<VertexInput> result;
    for (const auto& [variable, pointer] : inputs) {
        // Built-in inputs such as the vertex index carry no location and drop out here, as do
        // variables that the "main" entry point does not list in its interface.
        const auto location = locations.find(variable);
        if (location == locations.end() ||
            std::find(interface.begin(), interface.end(), variable) == interface.end())
            continue;
        // Zero is never a valid SPIR-V id, so an unknown pointer finds nothing in the tables below
        // and ends as one float location.
        uint32_t type = pointees.count(pointer) ? pointees[pointer] : 0;
        uint32_t columns = 1;
        // A matrix takes a location per column; a vector's scalar gives the kind.
        if (const auto matrix = composites.find(type);
            matrix != composites.end() && composites.count(matrix->second.first)) {
            // A 4x4 float matrix at location 4 gives 4 columns and continues with its column
            // vector, whose element is the float scalar; the loop below then adds locations 4, 5,
            // 6 and 7, all float.
            columns = matrix->second.second;
            type = matrix->second.first;
        }
        if (const auto vector = composites.find(type); vector != composites.end())
            type = vector->second.first;
        const Numeric numeric = scalars.count(type) ? scalars[type] : Numeric::eFloat;
        // The cap keeps an absurd column count in the module from growing the list without bound.
        for (uint32_t c = 0; c < columns && c < 32; ++c)
            result.push_back({location->second + c, numeric});
    }
    return result;
}

// Vulkan requires the attribute format to have the same numeric kind as the shader input, so one
// float format cannot stand in for integer inputs. Four components cover an input of any vector
// size.
VkFormat standInFormat(Numeric numeric)
{
    switch (numeric) {
    case Numeric::eSigned:
        return VK_FORMAT_R32G32B32A32_SINT;
    case Numeric::eUnsigned:
        return VK_FORMAT_R32G32B32A32_UINT;
    default:
        return VK_FORMAT_R32G32B32A32_SFLOAT;
    }
}

} // namespace

// The format is used only while the pipeline is built and is not kept. The context is kept by
// reference and is needed again by the destructor, so it must outlive the wrapper.
QxVkPipelineWrapper::QxVkPipelineWrapper(QxVkContext& context, const QxVkPipelineKey& key,
                                         const QxVertexFormat& format)
    : mContext(context), mKey(key)
{
    mRefusal = findRefusal();
    // A refused key returns before any Vulkan call, leaving the handles null and the reason
    // readable through getRefusal().
    if (!mRefusal.empty()) {
        logVkProblem("no pipeline: " + mRefusal);
        return;
    }
    // The order matters: the pipeline needs the pipeline layout, which needs the set layout. When
    // only the pool fails, the finished pipeline is destroyed too, so that isValid() also implies
    // that the first pool was made.
    if (!createLayouts() || !createPipeline(format) || !createDescriptorPool())
        destroy();
}

// Nothing here waits for the device. Vulkan requires that no submitted command buffer still uses
// the pipeline or its sets when they are destroyed.
QxVkPipelineWrapper::~QxVkPipelineWrapper()
{
    destroy();
}

// Gives the first reason that applies. An empty result is what createPipeline() relies on when it
// dereferences the program and casts its realised object without checks.
std::string QxVkPipelineWrapper::findRefusal() const
{
    std::ostringstream text;
    if (mContext.getDevice() == VK_NULL_HANDLE || mContext.getRenderPass() == VK_NULL_HANDLE) {
        text << "the context has no device or render pass";
    } else if (toVkPrimitiveTopology(mKey.mGeometryType) == VK_PRIMITIVE_TOPOLOGY_MAX_ENUM) {
        text << "primitive type " << mKey.mGeometryType << " has no Vulkan topology";
    } else if (toVkCompareOp(mKey.mDepthFunction) == VK_COMPARE_OP_MAX_ENUM) {
        text << "depth function " << mKey.mDepthFunction << " has no Vulkan compare operation";
    } else if (!mKey.mProgram) {
        text << "the state set has no program";
    } else {
        // The cast also gives null when there is no realised object, so a program not yet realised
        // is refused with the same reason as one realised by another back end.
        const auto* program = dynamic_cast<const QxVkGraphicsProgram*>(mKey.mProgram->getRealised());
        if (!program)
            text << "the program is not realised as a Vulkan program";
        else if (!program->isComplete())
            text << "the program lacks a shader module";
    }
    return text.str();
}

// Makes the set layout first, because the pipeline layout points to it. A handle whose creation
// failed is put back to null, which is how destroy() knows what to skip.
bool QxVkPipelineWrapper::createLayouts()
{
    const VkDevice device = mContext.getDevice();
    // Types and counts here must agree with the pool sizes in createDescriptorPool(), which
    // reserves one descriptor of each of these three types per set.
    VkDescriptorSetLayoutBinding bindings[3]{};
    bindings[0].binding = mscCameraBinding;
    bindings[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    bindings[0].descriptorCount = 1;
    bindings[0].stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
    bindings[1].binding = mscModelBinding;
    bindings[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    bindings[1].descriptorCount = 1;
    bindings[1].stageFlags = VK_SHADER_STAGE_ALL_GRAPHICS;
    bindings[2].binding = mscTextureBinding;
    bindings[2].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    bindings[2].descriptorCount = 1;
    bindings[2].stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo lDescriptorSetLayoutInfo{};
    lDescriptorSetLayoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    lDescriptorSetLayoutInfo.bindingCount = 3;
    lDescriptorSetLayoutInfo.pBindings = bindings;
    if (checkVkResult(
            vkCreateDescriptorSetLayout(device, &lDescriptorSetLayoutInfo, nullptr, &mDescriptorSetLayout), gFile,
            __LINE__, "QxVkPipelineWrapper",
            "vkCreateDescriptorSetLayout(mContext.mDevice, &lDescriptorSetLayoutInfo, nullptr, "
            "&mDescriptorSetLayout)") != VK_SUCCESS) {
        mDescriptorSetLayout = VK_NULL_HANDLE;
        return false;
    }
    // The zeroed structure leaves the push constant ranges empty, so shaders used with this layout
    // cannot read push constants.
    VkPipelineLayoutCreateInfo lLayoutCreateInfo{};
    lLayoutCreateInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    lLayoutCreateInfo.setLayoutCount = 1;
    lLayoutCreateInfo.pSetLayouts = &mDescriptorSetLayout;
    if (checkVkResult(vkCreatePipelineLayout(device, &lLayoutCreateInfo, nullptr, &mPipelineLayout), gFile,
                      __LINE__, "QxVkPipelineWrapper",
                      "vkCreatePipelineLayout(mContext.mDevice, &lLayoutCreateInfo, nullptr, &mPipelineLayout)") !=
        VK_SUCCESS) {
        mPipelineLayout = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Expects an accepted key and finished layouts. The create structures point at locals of this
// function, which must all stay alive until vkCreateGraphicsPipelines returns.
bool QxVkPipelineWrapper::createPipeline(const QxVertexFormat& format)
{
    const QxVkPipelineKey& s = mKey;
    const auto* program = static_cast<const QxVkGraphicsProgram*>(s.mProgram->getRealised());

    // Stages, specialised by the switches (constant ids 0 to 10); each stage ignores the ids it does not declare.
    const std::array<uint32_t, 11> switches = {s.mHasColor,     s.mHasNormal,     s.mTextured, s.mUniformColor,
                                               s.mAlphaTexture, s.mColorMatrix,   s.mFog,      s.mLighting,
                                               s.mAlphaTest,    s.mWorldTexCoord, s.mPVWMatrix};
    VkSpecializationMapEntry entries[switches.size()]{};
    // Each entry is constant id, byte offset and size. The position in the array is the id, so
    // reordering the switches changes what the shaders see: mFog is element 6 and becomes id 6 at
    // byte 24, in a block of 44 bytes.
    for (uint32_t i = 0; i < switches.size(); ++i)
        entries[i] = {i, i * 4, 4};
    const VkSpecializationInfo vertexConstants{uint32_t(switches.size()), entries, sizeof switches,
                                               switches.data()};
    const VkSpecializationInfo fragmentConstants = vertexConstants;
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = program->getVertexModule();
    stages[0].pName = "main";
    stages[0].pSpecializationInfo = &vertexConstants;
    // Copied for the structure type and the entry point name; stage, module and constants are then
    // replaced.
    stages[1] = stages[0];
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = program->getFragmentModule();
    stages[1].pSpecializationInfo = &fragmentConstants;

    // Vertex input: the format's attributes at the locations the vertex stage reads, stand-ins for the rest.
    std::vector<std::string> problems;
    // Problems found in the format are logged but do not stop the build; an attribute left
    // unclaimed is treated like a missing one below.
    const QxVkVertexFormat::Layout layout =
        QxVkVertexFormat::describe(format, mContext.getPhysicalDevice(), &problems);
    for (const std::string& problem : problems)
        logVkProblem("pipeline vertex input: " + problem);
    std::vector<VkVertexInputAttributeDescription> attributes;
    // The shader's inputs drive the loop, not the format, so attributes that the vertex stage does
    // not read are left out of the pipeline.
    for (const VertexInput& input : readVertexInputs(s.mProgram->getVertexSource())) {
        const bool claimed =
            input.mLocation < std::size(layout.mAttributes) && (layout.mClaimed & (1u << input.mLocation)) != 0;
        if (claimed) {
            attributes.push_back(layout.mAttributes[input.mLocation]);
        } else {
            attributes.push_back({input.mLocation, 1, standInFormat(input.mNumeric), 0});
            mStandInLocations |= input.mLocation < 32 ? 1u << input.mLocation : 0u;
        }
    }
    // Stride 0 makes every fetch from binding 1 read the same bytes, so a small buffer serves a
    // draw of any size.
    VkVertexInputBindingDescription bindings[2] = {layout.mBinding, {1, 0, VK_VERTEX_INPUT_RATE_INSTANCE}};
    // The draw's buffer is fixed as binding 0, advancing per vertex, whatever the described
    // binding says.
    bindings[0].binding = 0;
    bindings[0].inputRate = VK_VERTEX_INPUT_RATE_VERTEX;
    // Checked now because bind() has no way to report a missing buffer.
    if (mStandInLocations != 0 && mContext.getStandInVertexBuffer() == VK_NULL_HANDLE) {
        logVkProblem("no pipeline: the stand-in vertex buffer could not be made");
        return false;
    }
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = mStandInLocations != 0 ? 2 : 1;
    vertexInput.pVertexBindingDescriptions = bindings;
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo inputAssembly{};
    inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    inputAssembly.topology = toVkPrimitiveTopology(s.mGeometryType);
    inputAssembly.primitiveRestartEnable = VK_FALSE;

    // Only the counts are set. Viewport and scissor are dynamic states, so their pointers stay
    // null and both must be set in the command buffer before a draw.
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    // Line polygons need a device feature; without it a wire pass draws filled.
    const bool lines = s.mWire && mContext.getEnabledFeatures().fillModeNonSolid == VK_TRUE;
    if (s.mWire && !lines)
        logVkProblem("the device draws no wire frames: a wire pass draws filled polygons");
    VkPipelineRasterizationStateCreateInfo rasterization{};
    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.depthClampEnable = VK_FALSE;
    rasterization.rasterizerDiscardEnable = VK_FALSE;
    rasterization.polygonMode = lines ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    // Culling always removes back faces; mCullBack chooses the side by changing which winding
    // counts as front. With culling on and mCullBack off, clockwise is front and counter-clockwise
    // triangles are dropped.
    rasterization.cullMode = s.mCullEnabled ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_NONE;
    rasterization.frontFace = s.mCullBack ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    rasterization.depthBiasEnable = VK_FALSE;
    // Any other width would need the device's wide line feature.
    rasterization.lineWidth = 1.0f;

    // Sample shading only where the device has it (the context enables the feature then) and there are
    // samples to shade.
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    // Must equal the sample count of the attachments in the render pass used below.
    multisample.rasterizationSamples = mContext.getSampleCount();
    multisample.sampleShadingEnable = mContext.getEnabledFeatures().sampleRateShading == VK_TRUE &&
                                              mContext.getSampleCount() != VK_SAMPLE_COUNT_1_BIT
                                          ? VK_TRUE
                                          : VK_FALSE;
    // Asks for every sample to be shaded separately; ignored while sample shading is off.
    multisample.minSampleShading = 1.0f;
    multisample.alphaToCoverageEnable = VK_FALSE;
    multisample.alphaToOneEnable = VK_FALSE;

    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = s.mDepthTest ? VK_TRUE : VK_FALSE;
    // Vulkan writes no depth while the depth test is disabled, so this has an effect only together
    // with mDepthTest.
    depth.depthWriteEnable = s.mDepthWrite ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = toVkCompareOp(s.mDepthFunction);
    depth.depthBoundsTestEnable = VK_FALSE;
    depth.minDepthBounds = 0.0f;
    depth.maxDepthBounds = 1.0f;
    depth.stencilTestEnable = VK_FALSE;

    VkPipelineColorBlendAttachmentState attachment{};
    attachment.blendEnable = s.mBlend ? VK_TRUE : VK_FALSE;
    // Colour is mixed by source alpha: at 0.25 the result is a quarter of the source plus three
    // quarters of the target. Alpha itself is summed, so 0.25 over 0.5 gives 0.75. The factors are
    // ignored when blending is off.
    attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    attachment.colorBlendOp = VK_BLEND_OP_ADD;
    attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    attachment.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.logicOpEnable = VK_FALSE;
    blend.logicOp = VK_LOGIC_OP_COPY;
    // Has to match the number of colour attachments in the subpass.
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;

    VkGraphicsPipelineCreateInfo lPipelineInfo{};
    lPipelineInfo.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    lPipelineInfo.stageCount = 2;
    lPipelineInfo.pStages = stages;
    lPipelineInfo.pVertexInputState = &vertexInput;
    lPipelineInfo.pInputAssemblyState = &inputAssembly;
    lPipelineInfo.pViewportState = &viewport;
    lPipelineInfo.pRasterizationState = &rasterization;
    lPipelineInfo.pMultisampleState = &multisample;
    lPipelineInfo.pDepthStencilState = &depth;
    lPipelineInfo.pColorBlendState = &blend;
    lPipelineInfo.pDynamicState = &dynamic;
    lPipelineInfo.layout = mPipelineLayout;
    // The pipeline may be bound only in render passes compatible with this one, and only in their
    // subpass 0.
    lPipelineInfo.renderPass = mContext.getRenderPass();
    lPipelineInfo.subpass = 0;
    lPipelineInfo.basePipelineHandle = VK_NULL_HANDLE;
    lPipelineInfo.basePipelineIndex = -1;
    if (checkVkResult(
            vkCreateGraphicsPipelines(mContext.getDevice(), mContext.getPipelineCache(), 1, &lPipelineInfo,
                                      nullptr, &mVkPipeline),
            gFile, __LINE__, "QxVkPipelineWrapper",
            "vkCreateGraphicsPipelines(mContext.mDevice, mContext.mPipelineCache, 1, &lPipelineInfo, NULL, "
            "&mVkPipeline)") != VK_SUCCESS) {
        // isValid() tests this handle alone, so it must be null after a failure.
        mVkPipeline = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Binding 0 is left to the draw, which has to bind its own vertex buffer; the descriptor set is
// not bound here either.
void QxVkPipelineWrapper::bind(VkCommandBuffer commandBuffer) const
{
    if (!isValid() || commandBuffer == VK_NULL_HANDLE)
        return;
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, mVkPipeline);
    if (mStandInLocations != 0) {
        const VkBuffer buffer = mContext.getStandInVertexBuffer();
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(commandBuffer, 1, 1, &buffer, &offset);
    }
}

// Asking for as many sets as all pools hold together doubles the total each time, so the number of
// pools grows only with the logarithm of the sets used.
bool QxVkPipelineWrapper::createDescriptorPool()
{
    if (mDescriptorSetLayout == VK_NULL_HANDLE)
        return false;
    const uint64_t sets = mPoolCapacity == 0 ? mscFirstPoolSets : mPoolCapacity;
    // Vulkan takes 32-bit counts while the total is kept in 64 bits, so the request is clamped
    // instead of wrapping to a small number or zero.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(sets, UINT32_MAX));
    // One descriptor of each binding per set; none of the counts is zero.
    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, count},
                                          {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, count},
                                          {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, count}};
    // No flags are set, so Vulkan does not allow single sets to be freed from the pool.
    VkDescriptorPoolCreateInfo lPoolCreateInfo{};
    lPoolCreateInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    lPoolCreateInfo.maxSets = count;
    lPoolCreateInfo.poolSizeCount = 3;
    lPoolCreateInfo.pPoolSizes = sizes;
    // A local handle, so that a failure leaves the list of pools and the capacity as they were.
    VkDescriptorPool lPool = VK_NULL_HANDLE;
    if (checkVkResult(vkCreateDescriptorPool(mContext.getDevice(), &lPoolCreateInfo, nullptr, &lPool), gFile,
                      __LINE__, "createDescriptorPool",
                      "vkCreateDescriptorPool(mContext.mDevice, &lPoolCreateInfo, nullptr, &lPool)") != VK_SUCCESS)
        return false;
    // Only the last pool is ever allocated from, so sets still unused in the one before are given
    // up once this is added.
    mPools.push_back({lPool, count, 0});
    mPoolCapacity += count;
    return true;
}

// Never opens a pool itself; a null result tells allocateDescriptorSet() to do so.
VkDescriptorSet QxVkPipelineWrapper::allocateDescriptorSetNoFail()
{
    if (mPools.empty() || mPools.back().mAllocated >= mPools.back().mCapacity)
        return VK_NULL_HANDLE;
    Pool& pool = mPools.back();
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = pool.mPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &mDescriptorSetLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    const VkResult result = vkAllocateDescriptorSets(mContext.getDevice(), &info, &set);
    if (result != VK_SUCCESS) {
        // The pool is of no further use to this wrapper.
        pool.mAllocated = pool.mCapacity;
        // Exhaustion and fragmentation are expected and cured by a new pool, so only other errors
        // are reported. The pool has been marked full in either case, which makes later calls skip
        // it.
        if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
            checkVkResult(result, gFile, __LINE__, "allocateDescriptorSet",
                          "vkAllocateDescriptorSets(mContext.mDevice, &lAllocInfo, &lDescriptorSet)");
        return VK_NULL_HANDLE;
    }
    // Counted only after success, so mAllocatedSets is the number of sets really handed out.
    ++pool.mAllocated;
    ++mAllocatedSets;
    return set;
}

// Tries the last pool, then opens one new pool and tries once more. There is no further retry, so
// a lasting device error cannot add pools endlessly within one call.
VkDescriptorSet QxVkPipelineWrapper::allocateDescriptorSet()
{
    if (!isValid())
        return VK_NULL_HANDLE;
    if (VkDescriptorSet set = allocateDescriptorSetNoFail())
        return set;
    if (!createDescriptorPool())
        return VK_NULL_HANDLE;
    VkDescriptorSet set = allocateDescriptorSetNoFail();
    if (set == VK_NULL_HANDLE)
        logVkProblem("no descriptor set even from a new pool");
    return set;
}

// Leaves every handle null and the pool list empty, so the destructor may run it again after the
// constructor has already cleaned up a failed build.
void QxVkPipelineWrapper::destroy()
{
    const VkDevice device = mContext.getDevice();
    // Without a device no destroy call can be made, so the handles are only forgotten.
    if (device == VK_NULL_HANDLE) {
        mPools.clear();
        mVkPipeline = VK_NULL_HANDLE;
        mPipelineLayout = VK_NULL_HANDLE;
        mDescriptorSetLayout = VK_NULL_HANDLE;
        return;
    }
    // Destroying a pool also frees the sets allocated from it, so callers must drop any they still
    // hold.
    for (const Pool& pool : mPools)
        vkDestroyDescriptorPool(device, pool.mPool, nullptr);
    mPools.clear();
    if (mVkPipeline != VK_NULL_HANDLE)
        vkDestroyPipeline(device, mVkPipeline, nullptr);
    mVkPipeline = VK_NULL_HANDLE;
    if (mPipelineLayout != VK_NULL_HANDLE)
        vkDestroyPipelineLayout(device, mPipelineLayout, nullptr);
    mPipelineLayout = VK_NULL_HANDLE;
    if (mDescriptorSetLayout != VK_NULL_HANDLE)
        vkDestroyDescriptorSetLayout(device, mDescriptorSetLayout, nullptr);
    mDescriptorSetLayout = VK_NULL_HANDLE;
}
