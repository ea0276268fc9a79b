#pragma once

#include "Renderer/QxRenderer.h"
#include "Renderer/Vk/QxVkContext.h"

class QxStatisticsManager;

// The Vulkan implementation of the renderer interface. It owns the context (instance, device, swapchain,
// frame slots); the back-end objects it makes reach the device through getContext().
//
// So far the renderer holds its context and nothing else: the frame, the draw, the states and the creation of
// back-end objects are still to come, and the interface operations they implement stay abstract. Render
// thread only.
class QxVkRenderer : public QxRenderer
{
public:
    // Makes the context on the host's layer (a platform::View, or null for one without a drawable size).
    // A context that found no device leaves the renderer without one: getContext().isValid() is false.
    QxVkRenderer(void* layer, QxStatisticsManager* statistics,
                 const QxVkContextSettings& settings = QxVkContextSettings());
    // Releases every back-end object (their device objects go while the device still exists), then the
    // context.
    ~QxVkRenderer() override;

    int getType() const override { return eTypeVulkan; }

    QxVkContext& getContext() { return mContext; }
    const QxVkContext& getContext() const { return mContext; }

    // Waits for the device to finish, releases every back-end object, then tears the context down. A second
    // call only releases what was realised since.
    void cleanup();

protected:
    QxVkContext mContext;
};
