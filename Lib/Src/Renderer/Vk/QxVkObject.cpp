/*
 * Hands the renderer to the base class and keeps it a second time under its Vulkan type.
 */
#include "Renderer/Vk/QxVkObject.h"

#include "Renderer/Vk/QxVkRenderer.h"

QxVkObject::QxVkObject(QxVkRenderer* renderer) : QxGraphicsObject(renderer), mVkRenderer(renderer) {}
