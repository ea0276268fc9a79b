/*
 * Draws lists of coloured triangles into an offscreen target with plain Vulkan calls. The
 * constructor sets up device, target and pipeline in that order, because each step uses handles
 * made by the one before, then uploads the vertices and stores view 0 over all of them. Further
 * views share those vertices and add an index buffer and a matrix of their own, and a frame
 * replays one view through the single command buffer and fence. Failed setup leaves a text behind
 * error(), which has to be empty before a frame is drawn. The scene owns the handles it creates
 * until its destructor.
 */
#pragma once

// The raw Vulkan reference of the frame benchmarks: the fewest Vulkan calls that draw given triangles, each
// frame recorded, submitted and waited for. Its two shaders are compiled by bench/CMakeLists.txt into
// QX_BENCH_SPIRV_DIR.

#include "FrameBenchScenes.h"

#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace framebench {

// Reads the file as bytes and copies them into 32-bit words, the unit in which Vulkan takes
// SPIR-V. A file that cannot be opened yields no bytes and so an empty vector, which module()
// reports as an error.
inline std::vector<uint32_t> readSpirv(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The division drops a trailing partial word: 10 bytes give 2 words, and 8 bytes are copied.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// One offscreen colour and depth target, one pipeline, one vertex buffer of every triangle and one index
// buffer per view (camera step); a frame records, submits and waits.
class RawVulkanScene
{
public:
    // What one frame draws. A null mIndices means the vertices are drawn in their stored order,
    // and mCount then counts vertices; otherwise it counts indices.
    struct View
    {
        QxMatrix4f mProjectionView;
        VkBuffer mIndices = VK_NULL_HANDLE;
        VkDeviceMemory mIndexMemory = VK_NULL_HANDLE;
        uint32_t mCount = 0;
    };

    // Never throws on a Vulkan failure: it stops at the first failing step and leaves the reason
    // in mError. The handles made up to then stay in the members for the destructor.
    explicit RawVulkanScene(const std::vector<Vertex>& triangles)
    {
        if (!createDevice() || !createTarget() || !createPipeline()) {
            // Some steps set a precise message themselves; the general one fills in only for those
            // that return false without a text.
            if (mError.empty())
                mError = "the raw Vulkan program could not be set up";
            return;
        }
        // Vulkan forbids buffers of size zero, so an empty triangle list still gets room for one
        // vertex, while the byte count passed for copying stays 0.
        if (!createBuffer(VkDeviceSize(std::max<size_t>(triangles.size(), 1) * sizeof(Vertex)),
                          VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, triangles.data(), triangles.size() * sizeof(Vertex),
                          mVertices, mVertexMemory)) {
            mError = "no vertex buffer";
            return;
        }
        mVertexCount = uint32_t(triangles.size());
        // View 0 exists once setup has succeeded. It has no index buffer, and its matrix is the
        // default one until setProjectionView replaces it.
        mViews.push_back(View{QxMatrix4f(), VK_NULL_HANDLE, VK_NULL_HANDLE, mVertexCount});
    }

    ~RawVulkanScene()
    {
        // Without a device nothing below the instance can exist, so only the instance may need
        // destroying. createDevice() resets mDevice to null on failure to keep this test valid.
        if (mDevice == VK_NULL_HANDLE) {
            if (mInstance != VK_NULL_HANDLE)
                vkDestroyInstance(mInstance, nullptr);
            return;
        }
        // Objects still in use by the queue must not be destroyed, so the device is drained first.
        // After that, the destroy and free calls ignore null handles, which lets the same sequence
        // clean up a setup that stopped halfway.
        vkDeviceWaitIdle(mDevice);
        for (View& view : mViews) {
            // View 0 passes null handles here, since it draws without indices.
            vkDestroyBuffer(mDevice, view.mIndices, nullptr);
            vkFreeMemory(mDevice, view.mIndexMemory, nullptr);
        }
        vkDestroyBuffer(mDevice, mVertices, nullptr);
        vkFreeMemory(mDevice, mVertexMemory, nullptr);
        vkDestroyPipeline(mDevice, mPipeline, nullptr);
        vkDestroyPipelineLayout(mDevice, mLayout, nullptr);
        // The framebuffer refers to the image views and these to the images, so they go in that
        // order, and each image's memory goes last.
        vkDestroyFramebuffer(mDevice, mFramebuffer, nullptr);
        vkDestroyRenderPass(mDevice, mRenderPass, nullptr);
        for (int i = 0; i < 2; ++i) {
            vkDestroyImageView(mDevice, mViewsOfImages[i], nullptr);
            vkDestroyImage(mDevice, mImages[i], nullptr);
            vkFreeMemory(mDevice, mImageMemory[i], nullptr);
        }
        vkDestroyFence(mDevice, mFence, nullptr);
        // Destroying the pool also frees mCommands, which therefore has no call of its own.
        vkDestroyCommandPool(mDevice, mPool, nullptr);
        vkDestroyDevice(mDevice, nullptr);
        vkDestroyInstance(mInstance, nullptr);
    }

    // The members are raw handles that the destructor releases; a copy would release them a second
    // time. Deleting the copy operations also keeps the compiler from supplying moves.
    RawVulkanScene(const RawVulkanScene&) = delete;
    RawVulkanScene& operator=(const RawVulkanScene&) = delete;

    // Empty after a setup that succeeded. Check it after construction and again after addView(),
    // which reports a failure only here and still returns a number.
    const std::string& error() const { return mError; }

    // A view over some of the triangles, by their vertices' numbers; its number.
    size_t addView(const QxMatrix4f& projectionView, const std::vector<uint32_t>& indices)
    {
        View view{projectionView, VK_NULL_HANDLE, VK_NULL_HANDLE, uint32_t(indices.size())};
        // Each index takes 4 bytes, so 300 indices need 1200 bytes. An empty list still asks for 4
        // bytes, to avoid a zero-sized buffer, and copies none.
        if (!createBuffer(VkDeviceSize(std::max<size_t>(indices.size(), 1) * 4), VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                          indices.data(), indices.size() * 4, view.mIndices, view.mIndexMemory))
            mError = "no index buffer";
        // The view is stored whatever createBuffer() returned, so the destructor finds any handle
        // that was made.
        mViews.push_back(view);
        // Numbers are positions in mViews. The constructor has taken 0, so the first added view
        // gets 1, and numbers stay valid because views are never removed.
        return mViews.size() - 1;
    }
    // The matrix lives on the CPU and is pushed while a frame is recorded, so a change takes
    // effect with the next frame() and needs no buffer update. The number must be 0 or one that
    // addView() returned.
    void setProjectionView(size_t view, const QxMatrix4f& projectionView)
    {
        mViews[view].mProjectionView = projectionView;
    }

    // One frame of the view, waited for.
    void frame(size_t viewIndex)
    {
        const View& view = mViews[viewIndex];
        // Resetting the pool recycles the command buffer's memory for a new recording. It is
        // allowed only when the buffer is no longer executing, which the fence wait at the end of
        // the previous frame ensures.
        vkResetCommandPool(mDevice, mPool, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        // The commands are recorded anew for each frame and submitted once, which this flag tells
        // the driver.
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(mCommands, &begin);
        // The entries follow the order of the render pass's attachments: colour first, then depth.
        VkClearValue clears[2]{};
        // An opaque grey: 0.53 of 255 is about 135 in each 8-bit channel.
        clears[0].color = {{0.53f, 0.53f, 0.53f, 1.0f}};
        // 1.0 is the far end of the depth range. With the pipeline's LESS comparison, the first
        // fragment at a pixel passes if its depth is below 1.0, and later ones only if they are
        // nearer.
        clears[1].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo pass{};
        pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        pass.renderPass = mRenderPass;
        pass.framebuffer = mFramebuffer;
        pass.renderArea = {{0, 0}, {uint32_t(scWidth), uint32_t(scHeight)}};
        pass.clearValueCount = 2;
        pass.pClearValues = clears;
        vkCmdBeginRenderPass(mCommands, &pass, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdBindPipeline(mCommands, VK_PIPELINE_BIND_POINT_GRAPHICS, mPipeline);
        // 64 bytes are the 16 floats of a 4 by 4 matrix. Stage, offset and size have to agree with
        // the push constant range declared in createPipeline().
        vkCmdPushConstants(mCommands, mLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, 64, view.mProjectionView.data());
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(mCommands, 0, 1, &mVertices, &offset);
        // Indexed views pick their vertices from the shared buffer; view 0 runs through it from
        // the start. In both cases three consecutive entries form a triangle.
        if (view.mIndices != VK_NULL_HANDLE) {
            vkCmdBindIndexBuffer(mCommands, view.mIndices, 0, VK_INDEX_TYPE_UINT32);
            vkCmdDrawIndexed(mCommands, view.mCount, 1, 0, 0, 0);
        } else {
            vkCmdDraw(mCommands, view.mCount, 1, 0, 0);
        }
        vkCmdEndRenderPass(mCommands);
        vkEndCommandBuffer(mCommands);
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &mCommands;
        // The fence is still signalled from the previous frame's wait, and a fence must be
        // unsignalled when it is submitted. On the first frame it was created unsignalled, and the
        // reset changes nothing.
        vkResetFences(mDevice, 1, &mFence);
        vkQueueSubmit(mQueue, 1, &submit, mFence);
        // Waits without a practical time limit, so the time of a call covers recording, submission
        // and the device's work. It also leaves the command buffer free for the next call.
        vkWaitForFences(mDevice, 1, &mFence, VK_TRUE, UINT64_MAX);
    }

private:
    // Takes the first physical device that has a graphics queue family and makes one queue, one
    // command pool, one command buffer and one fence. A single set is enough because frames never
    // overlap. No extensions are requested: the scene draws offscreen and needs no surface or
    // swapchain.
    bool createDevice()
    {
        VkApplicationInfo application{};
        application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        application.apiVersion = VK_API_VERSION_1_0;
        VkInstanceCreateInfo instanceInfo{};
        instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        instanceInfo.pApplicationInfo = &application;
        if (vkCreateInstance(&instanceInfo, nullptr, &mInstance) != VK_SUCCESS) {
            mError = "no Vulkan instance";
            return false;
        }
        uint32_t count = 0;
        // The first call asks only for the number of devices, the second fills the array. With no
        // devices the loop below does not run and family stays empty.
        vkEnumeratePhysicalDevices(mInstance, &count, nullptr);
        std::vector<VkPhysicalDevice> devices(count);
        vkEnumeratePhysicalDevices(mInstance, &count, devices.data());
        std::optional<uint32_t> family;
        for (VkPhysicalDevice device : devices) {
            uint32_t families = 0;
            vkGetPhysicalDeviceQueueFamilyProperties(device, &families, nullptr);
            std::vector<VkQueueFamilyProperties> properties(families);
            vkGetPhysicalDeviceQueueFamilyProperties(device, &families, properties.data());
            // The search ends at the first graphics family. With family flags of transfer, then
            // graphics, then graphics, index 1 is taken.
            for (uint32_t i = 0; i < families && !family; ++i)
                if (properties[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)
                    family = i;
            if (family) {
                mPhysical = device;
                break;
            }
        }
        if (!family) {
            mError = "no Vulkan device";
            return false;
        }
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queueInfo{};
        queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queueInfo.queueFamilyIndex = *family;
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        VkDeviceCreateInfo deviceInfo{};
        deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queueInfo;
        if (vkCreateDevice(mPhysical, &deviceInfo, nullptr, &mDevice) != VK_SUCCESS) {
            // Keeps the handle null after a failure, so that the destructor takes its short path
            // and destroys just the instance.
            mDevice = VK_NULL_HANDLE;
            return false;
        }
        vkGetDeviceQueue(mDevice, *family, 0, &mQueue);
        VkCommandPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        // Command buffers may be submitted only to queues of the family their pool was made for,
        // hence the same family as mQueue. Without the flag for resetting single buffers, frame()
        // resets the pool as a whole.
        poolInfo.queueFamilyIndex = *family;
        vkCreateCommandPool(mDevice, &poolInfo, nullptr, &mPool);
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = mPool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        vkAllocateCommandBuffers(mDevice, &allocate, &mCommands);
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        return vkCreateFence(mDevice, &fenceInfo, nullptr, &mFence) == VK_SUCCESS;
    }

    // Returns the first memory type that the resource allows and that has all the wanted
    // properties. Bit i of bits stands for type i: with bits 6 (binary 110), type 0 is passed over
    // and types 1 and 2 are candidates. An empty result makes allocate() fail.
    std::optional<uint32_t> memoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const
    {
        VkPhysicalDeviceMemoryProperties properties{};
        vkGetPhysicalDeviceMemoryProperties(mPhysical, &properties);
        for (uint32_t i = 0; i < properties.memoryTypeCount; ++i)
            if ((bits & (1u << i)) && (properties.memoryTypes[i].propertyFlags & wanted) == wanted)
                return i;
        return std::nullopt;
    }

    // Gives each buffer or image an allocation of its own, which is why the callers bind at offset
    // 0. The size comes from the requirements, as it may exceed the size asked for.
    bool allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags wanted, VkDeviceMemory& memory)
    {
        const std::optional<uint32_t> type = memoryType(requirements.memoryTypeBits, wanted);
        if (!type)
            return false;
        VkMemoryAllocateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        info.allocationSize = requirements.size;
        info.memoryTypeIndex = *type;
        return vkAllocateMemory(mDevice, &info, nullptr, &memory) == VK_SUCCESS;
    }

    // A host-visible buffer holding `bytes` (the device reads host memory here, as lavapipe's does).
    bool createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, const void* bytes, size_t byteCount,
                      VkBuffer& buffer, VkDeviceMemory& memory)
    {
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = size;
        info.usage = usage;
        if (vkCreateBuffer(mDevice, &info, nullptr, &buffer) != VK_SUCCESS)
            return false;
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(mDevice, buffer, &requirements);
        // Host visible memory can be mapped for the copy below, and host coherent memory makes the
        // written bytes available to the device without an explicit flush.
        if (!allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                      memory))
            return false;
        vkBindBufferMemory(mDevice, buffer, memory, 0);
        void* mapped = nullptr;
        vkMapMemory(mDevice, memory, 0, size, 0, &mapped);
        // The guard keeps an empty list, whose data pointer may be null, away from memcpy.
        if (byteCount > 0)
            std::memcpy(mapped, bytes, byteCount);
        vkUnmapMemory(mDevice, memory);
        return true;
    }

    // Fills slot index of the three image arrays: 0 for colour, 1 for depth. The slots must match
    // the render pass's attachment numbers, because mViewsOfImages is handed to the framebuffer as
    // it stands.
    bool createImage(int index, VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspect)
    {
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = format;
        info.extent = {uint32_t(scWidth), uint32_t(scHeight), 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = usage;
        if (vkCreateImage(mDevice, &info, nullptr, &mImages[index]) != VK_SUCCESS)
            return false;
        VkMemoryRequirements requirements{};
        vkGetImageMemoryRequirements(mDevice, mImages[index], &requirements);
        if (!allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mImageMemory[index]))
            return false;
        vkBindImageMemory(mDevice, mImages[index], mImageMemory[index], 0);
        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = mImages[index];
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = format;
        // The view covers the single mip level and single array layer that the image was created
        // with.
        view.subresourceRange = {aspect, 0, 1, 0, 1};
        return vkCreateImageView(mDevice, &view, nullptr, &mViewsOfImages[index]) == VK_SUCCESS;
    }

    bool createTarget()
    {
        // Takes the first of three depth formats that the device supports as an attachment with
        // optimal tiling, the tiling createImage() uses. The undefined format doubles as the mark
        // for none found.
        VkFormat depth = VK_FORMAT_UNDEFINED;
        for (VkFormat candidate : {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D16_UNORM}) {
            VkFormatProperties properties{};
            vkGetPhysicalDeviceFormatProperties(mPhysical, candidate, &properties);
            if (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) {
                depth = candidate;
                break;
            }
        }
        if (depth == VK_FORMAT_UNDEFINED ||
            !createImage(0, VK_FORMAT_R8G8B8A8_UNORM,
                         VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                         VK_IMAGE_ASPECT_COLOR_BIT) ||
            !createImage(1, depth, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_IMAGE_ASPECT_DEPTH_BIT))
            return false;
        VkAttachmentDescription attachments[2]{};
        attachments[0].format = VK_FORMAT_R8G8B8A8_UNORM;
        attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
        attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // An undefined initial layout lets the driver discard the old contents, which suits an
        // attachment that is cleared on load. It also makes the first frame like any other, with
        // no layout transition beforehand.
        attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        // The pass leaves the colour image ready as a copy source, which requires the transfer
        // usage given at its creation.
        attachments[0].finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        // Depth takes over the sample count, the clear on load and the undefined initial layout;
        // only what differs is set below.
        attachments[1] = attachments[0];
        attachments[1].format = depth;
        // Depth values matter only within a frame, since the next one clears them, so they need
        // not be written back.
        attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        const VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        const VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &colour;
        subpass.pDepthStencilAttachment = &depthReference;
        VkRenderPassCreateInfo passInfo{};
        passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
        passInfo.attachmentCount = 2;
        passInfo.pAttachments = attachments;
        passInfo.subpassCount = 1;
        passInfo.pSubpasses = &subpass;
        if (vkCreateRenderPass(mDevice, &passInfo, nullptr, &mRenderPass) != VK_SUCCESS)
            return false;
        VkFramebufferCreateInfo framebufferInfo{};
        framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        framebufferInfo.renderPass = mRenderPass;
        framebufferInfo.attachmentCount = 2;
        framebufferInfo.pAttachments = mViewsOfImages;
        framebufferInfo.width = uint32_t(scWidth);
        framebufferInfo.height = uint32_t(scHeight);
        framebufferInfo.layers = 1;
        return vkCreateFramebuffer(mDevice, &framebufferInfo, nullptr, &mFramebuffer) == VK_SUCCESS;
    }

    // Returns a null handle and sets mError when the file is missing or empty or the driver
    // rejects the code. The caller destroys the module.
    VkShaderModule module(const std::string& name)
    {
        const std::vector<uint32_t> code = readSpirv(std::string(QX_BENCH_SPIRV_DIR) + "/" + name);
        VkShaderModuleCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        info.codeSize = code.size() * 4;
        info.pCode = code.data();
        VkShaderModule made = VK_NULL_HANDLE;
        // The empty test comes first because a code size of zero is not valid input for Vulkan.
        if (code.empty() || vkCreateShaderModule(mDevice, &info, nullptr, &made) != VK_SUCCESS)
            mError = "the raw program's shader " + name + " cannot be read from " + QX_BENCH_SPIRV_DIR;
        return made;
    }

    // Builds the one pipeline that all views share. It needs mRenderPass, so createTarget() must
    // have succeeded. The state structures point at one another and at locals, which must all live
    // until the create call.
    bool createPipeline()
    {
        const VkShaderModule vertex = module("rawFrame.vert.spv");
        const VkShaderModule fragment = module("rawFrame.frag.spv");
        if (vertex == VK_NULL_HANDLE || fragment == VK_NULL_HANDLE)
            return false;
        VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT, 0, 64};
        VkPipelineLayoutCreateInfo layoutInfo{};
        layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
        layoutInfo.pushConstantRangeCount = 1;
        layoutInfo.pPushConstantRanges = &range;
        vkCreatePipelineLayout(mDevice, &layoutInfo, nullptr, &mLayout);
        VkPipelineShaderStageCreateInfo stages[2]{};
        stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
        stages[0].module = vertex;
        stages[0].pName = "main";
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = fragment;
        stages[1].pName = "main";
        // Position and colour are interleaved in one buffer, one Vertex after another. Locations 0
        // and 1 must match the vertex shader's inputs, and the formats must match the member
        // types: three floats, then four.
        const VkVertexInputBindingDescription binding{0, sizeof(Vertex), VK_VERTEX_INPUT_RATE_VERTEX};
        const VkVertexInputAttributeDescription attributes[2] = {
            {0, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(Vertex, mPosition)},
            {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, offsetof(Vertex, mColor)}};
        VkPipelineVertexInputStateCreateInfo input{};
        input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
        input.vertexBindingDescriptionCount = 1;
        input.pVertexBindingDescriptions = &binding;
        input.vertexAttributeDescriptionCount = 2;
        input.pVertexAttributeDescriptions = attributes;
        VkPipelineInputAssemblyStateCreateInfo assembly{};
        assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
        assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        // Viewport and scissor are fixed in the pipeline rather than set while recording, so they
        // have to cover the same size as the framebuffer.
        const VkViewport viewport{0.0f, 0.0f, float(scWidth), float(scHeight), 0.0f, 1.0f};
        const VkRect2D scissor{{0, 0}, {uint32_t(scWidth), uint32_t(scHeight)}};
        VkPipelineViewportStateCreateInfo viewportState{};
        viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
        viewportState.viewportCount = 1;
        viewportState.pViewports = &viewport;
        viewportState.scissorCount = 1;
        viewportState.pScissors = &scissor;
        VkPipelineRasterizationStateCreateInfo raster{};
        raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
        raster.polygonMode = VK_POLYGON_MODE_FILL;
        // Both sides of a triangle are drawn, so the winding, which the y flip in
        // vulkanProjectionView() reverses, does not matter.
        raster.cullMode = VK_CULL_MODE_NONE;
        raster.lineWidth = 1.0f;
        VkPipelineMultisampleStateCreateInfo multisample{};
        multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
        multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineDepthStencilStateCreateInfo depth{};
        depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
        depth.depthTestEnable = VK_TRUE;
        depth.depthWriteEnable = VK_TRUE;
        depth.depthCompareOp = VK_COMPARE_OP_LESS;
        VkPipelineColorBlendAttachmentState blendAttachment{};
        // Blending stays off, so a fragment replaces the pixel. The mask must still be set: left
        // at zero, no channel would be written.
        blendAttachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                         VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
        VkPipelineColorBlendStateCreateInfo blend{};
        blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
        blend.attachmentCount = 1;
        blend.pAttachments = &blendAttachment;
        VkGraphicsPipelineCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &input;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewportState;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        info.pDepthStencilState = &depth;
        info.pColorBlendState = &blend;
        info.layout = mLayout;
        info.renderPass = mRenderPass;
        const bool made =
            vkCreateGraphicsPipelines(mDevice, VK_NULL_HANDLE, 1, &info, nullptr, &mPipeline) == VK_SUCCESS;
        // The modules are needed only while the pipeline is being created, so they go whether or
        // not that succeeded.
        vkDestroyShaderModule(mDevice, vertex, nullptr);
        vkDestroyShaderModule(mDevice, fragment, nullptr);
        return made;
    }

    std::string mError;
    VkInstance mInstance = VK_NULL_HANDLE;
    VkPhysicalDevice mPhysical = VK_NULL_HANDLE;
    VkDevice mDevice = VK_NULL_HANDLE;
    VkQueue mQueue = VK_NULL_HANDLE;
    VkCommandPool mPool = VK_NULL_HANDLE;
    VkCommandBuffer mCommands = VK_NULL_HANDLE;
    VkFence mFence = VK_NULL_HANDLE;
    // Colour, then depth.
    VkImage mImages[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkDeviceMemory mImageMemory[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkImageView mViewsOfImages[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkRenderPass mRenderPass = VK_NULL_HANDLE;
    VkFramebuffer mFramebuffer = VK_NULL_HANDLE;
    VkPipelineLayout mLayout = VK_NULL_HANDLE;
    VkPipeline mPipeline = VK_NULL_HANDLE;
    VkBuffer mVertices = VK_NULL_HANDLE;
    VkDeviceMemory mVertexMemory = VK_NULL_HANDLE;
    uint32_t mVertexCount = 0;
    std::vector<View> mViews;
};

// The engine's camera as the raw program's matrix: projection (depth 0 to 1) times view, with Vulkan's clip
// space (y down) as the engine's Vulkan renderer makes it.
inline QxMatrix4f vulkanProjectionView(QxCamera2& camera)
{
    // Negating the second row flips clip y and leaves x, depth and w alone: a point at y 0.5 moves
    // to -0.5. The flip belongs to the projection, so it is applied after the view transform.
    QxMatrix4f projection = camera.getZeroToOneProjectionMatrix();
    for (int column = 0; column < 4; ++column)
        projection(1, column) = -projection(1, column);
    return projection * camera.getViewMatrix();
}

} // namespace framebench
