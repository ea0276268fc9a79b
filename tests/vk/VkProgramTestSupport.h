#pragma once

#include "VkTestRenderer.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "renderer/vulkan/QxVkGraphicsProgram.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The bytes of an engine built-in resource ("sky.vk.vert.spv"), read as the technique library reads it; ""
// when there is none.
inline std::string readBuiltIn(const std::string& name)
{
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxDataBuffer buffer;
    if (!QxEngine::loadResource("internal://" + name, &buffer, &access, false))
        return {};
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

// The program tests' renderer: the test renderer (validation on, messages kept).
using VkProgramTestRenderer = VkTestRenderer;
