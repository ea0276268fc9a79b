#pragma once

#include "renderer/QxGraphicsObject.h"

#include <memory>

class QxVkRenderer;

// Base of every Vulkan back-end object. The renderer makes these objects shared and holds them by shared
// references only (its map entry and the frame-slot lists, see QxVkRenderer): release, which the rendering
// core calls where it is done with an object, drops the map's reference instead of deleting, so the object
// lives until no frame in flight uses it. A derived class names its resource to the renderer in release.
// Render thread only.
class QxVkObject : public QxGraphicsObject, public std::enable_shared_from_this<QxVkObject>
{
public:
    explicit QxVkObject(QxVkRenderer* renderer);

    QxVkRenderer* getVkRenderer() const { return mVkRenderer; }
    // Whether a shared reference holds the object (false for one made with new, outside the renderer's
    // create operations: release then deletes it).
    bool isShared() const { return !weak_from_this().expired(); }

protected:
    QxVkRenderer* mVkRenderer;
};
