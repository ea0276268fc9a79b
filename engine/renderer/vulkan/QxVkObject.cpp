/*
 * Hands the renderer to the engine base class and keeps it Vulkan-typed for derived classes.
 */
#include "renderer/vulkan/QxVkObject.h"

#include "renderer/vulkan/QxVkRenderer.h"

QxVkObject::QxVkObject(QxVkRenderer* renderer) : QxGraphicsObject(renderer), mVkRenderer(renderer) {}
