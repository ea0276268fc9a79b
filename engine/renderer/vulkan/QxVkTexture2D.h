#pragma once

#include "renderer/vulkan/QxVkTexture.h"

class QxTexture2D;

// The Vulkan form of a 2D texture: level 0 of the engine texture uploaded into a device-local image whose
// further levels are blitted from it (a full chain where the format allows linear blits, see QxVkTexture),
// a view of all levels and a sampler (linear, linear between levels, repeat). Render thread only.
class QxVkTexture2D : public QxVkTexture
{
public:
    QxVkTexture2D(QxVkRenderer* renderer, const QxTexture2D* texture);

    // Records a pending upload when a frame is recording, then binds this texture to the unit in the render
    // state.
    void enable(QxRenderer* renderer, int unit) override;
    void release() override;
    void update(int, int, int, int) {}

    const QxTexture2D* getTexture() const { return mTexture; }

    // Records the blits from level 0 down to level mipLevels - 1 and leaves every level readable by
    // fragment shaders.
    void generateMipmaps(int width, int height, uint32_t mipLevels);

protected:
    void recordUpload() override;

private:
    const QxTexture2D* mTexture;
};
