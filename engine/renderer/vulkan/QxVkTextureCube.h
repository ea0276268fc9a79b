#pragma once

#include "renderer/vulkan/QxVkTexture.h"

class QxTextureCube;

// The Vulkan form of a cube texture: the engine texture's six faces (square, one below the other in level
// 0, +X, -X, +Y, -Y, +Z, -Z) uploaded into the six layers of a cube-compatible image of one level, a cube
// view and a sampler without mip levels. A level 0 whose height is not six times its width is not made.
// Render thread only.
class QxVkTextureCube : public QxVkTexture
{
public:
    QxVkTextureCube(QxVkRenderer* renderer, const QxTextureCube* texture);

    // Records a pending upload when a frame is recording, then binds this texture to the unit in the render
    // state.
    void enable(QxRenderer* renderer, int unit) override;
    void release() override;
    void update() {}

    const QxTextureCube* getTexture() const { return mTexture; }

protected:
    void recordUpload() override;

private:
    const QxTextureCube* mTexture;
};
