#include "VkRendererTestSupport.h"
#include "renderer/QxRenderState.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderer/vulkan/QxVkVertexBuffer.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

QxRefPtr<QxTexture2D> makeTexture()
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 8, 8, 1));
    std::memset(texture->getLevelData(0), 0x80, 8 * 8 * 4);
    return texture;
}

} // namespace

using VkRendererLifetime = VkRendererTest;

// A texture created, used and unbound in one frame is destroyed only when that frame's slot comes round
// again (the GPU may read it until then; the validation layer would report its destruction in use).
TEST_F(VkRendererLifetime, AnObjectUnboundInItsFrameLivesUntilItsSlotComesBack)
{
    QxRefPtr<QxTexture2D> texture = makeTexture();
    std::weak_ptr<QxVkTexture2D> realised;
    uint32_t used = 0;
    frame([&] {
        mRenderer->enable(texture.get(), 0);
        realised = mRenderer->findTexture2D(texture.get());
        used = slot();
        mRenderer->unbind(texture.get());
        EXPECT_EQ(texture->getRealisation(), nullptr);
        EXPECT_EQ(mRenderer->findTexture2D(texture.get()), nullptr);
    });
    ASSERT_FALSE(realised.expired());
    for (uint32_t i = 1; i < slotCount(); ++i) {
        frame();
        EXPECT_NE(slot(), used);
        EXPECT_FALSE(realised.expired());
    }
    mRenderer->startFrame(mCamera.get());
    EXPECT_EQ(slot(), used);
    EXPECT_TRUE(realised.expired());
    mRenderer->endFrame();
}

// The engine texture dies in a frame that used it (its destructor unbinds it); the object still goes only
// with its slot, and no engine object points at it meanwhile.
TEST_F(VkRendererLifetime, AResourceDyingInUseLeavesItsObjectToTheSlot)
{
    QxRefPtr<QxTexture2D> texture = makeTexture();
    std::weak_ptr<QxVkTexture2D> realised;
    frame([&] {
        mRenderer->enable(texture.get(), 0);
        realised = mRenderer->findTexture2D(texture.get());
        texture = nullptr;
    });
    EXPECT_FALSE(realised.expired());
    for (uint32_t i = 0; i < slotCount(); ++i)
        frame();
    EXPECT_TRUE(realised.expired());
    EXPECT_EQ(mRenderer->getRealisedCount(), 0u);
    // Its texture unit no longer counts as bound.
    EXPECT_FALSE(mRenderer->getRenderState()->isTextureUnitBound(0));
}

// A resource unbound on another thread is queued (nothing of the renderer is touched there) and let go at
// the start of the next frame; a newer object realised for the same resource meanwhile replaces it in the
// map while the old one waits for the rendering core to let go and for the slots that hold it.
TEST_F(VkRendererLifetime, UnbindOnAnotherThreadWaitsForTheNextFrame)
{
    QxRefPtr<QxTexture2D> texture = makeTexture();
    std::weak_ptr<QxVkTexture2D> first;
    std::weak_ptr<QxVkTexture2D> second;
    uint32_t used = 0;
    frame([&] {
        mRenderer->enable(texture.get(), 0);
        first = mRenderer->findTexture2D(texture.get());
        used = slot();
        std::thread([&] { mRenderer->unbind(texture.get()); }).join();
        EXPECT_EQ(mRenderer->getReleasedObjectCount(), 1u);
        EXPECT_EQ(texture->getRealisation(), nullptr);
        // Used again in the same frame: realised anew.
        mRenderer->enable(texture.get(), 0);
        second = mRenderer->findTexture2D(texture.get());
        EXPECT_NE(second.lock(), first.lock());
    });
    ASSERT_FALSE(first.expired());
    for (uint32_t i = 1; i < slotCount(); ++i) {
        frame();
        EXPECT_EQ(mRenderer->getReleasedObjectCount(), 0u);
        EXPECT_FALSE(first.expired());
    }
    frame();
    EXPECT_EQ(slot(), used);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(second.expired());
    EXPECT_EQ(texture->getRealisation(), second.lock().get());
}

// Releasing everything while frames are in flight, and destroying the renderer before its resources, neither
// destroys anything twice nor leaves a resource pointing at a dead object.
TEST_F(VkRendererLifetime, ReleasesWithFramesInFlightAreSafe)
{
    QxRefPtr<QxTexture2D> texture = makeTexture();
    QxRefPtr<QxTexture2D> other = makeTexture();
    frame([&] {
        mRenderer->enable(texture.get(), 0);
        mRenderer->enable(other.get(), 1);
    });
    mRenderer->releaseRenderObjects(false);
    EXPECT_EQ(texture->getRealisation(), nullptr);
    EXPECT_EQ(mRenderer->getRealisedCount(), 0u);
    frame([&] { mRenderer->enable(texture.get(), 0); });
    EXPECT_NE(texture->getRealisation(), nullptr);
    mRenderer->cleanup();
    EXPECT_EQ(texture->getRealisation(), nullptr);
    EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
    mRenderer.reset();
    texture = nullptr;
    other = nullptr;
}

// Changed vertices are uploaded again as a new realisation at the buffer's next use; the old one, which the
// frame in flight may still read, goes with its slot.
TEST_F(VkRendererLifetime, AnUpdatedVertexBufferIsRealisedAnew)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageDynamic));
    std::memset(vertices->getData()->getData(), 0, 36);
    std::weak_ptr<QxVkVertexBuffer> first;
    uint32_t used = 0;
    frame([&] {
        mRenderer->enable(vertices.get());
        first = mRenderer->findVertexBuffer(vertices.get());
        used = slot();
        mRenderer->keepForFrame(first.lock());
        mRenderer->update(vertices.get());
        EXPECT_EQ(vertices->getRealised(), nullptr);
        mRenderer->enable(vertices.get());
        EXPECT_NE(vertices->getRealised(), nullptr);
        EXPECT_NE(mRenderer->findVertexBuffer(vertices.get()), first.lock());
    });
    for (uint32_t i = 1; i < slotCount(); ++i) {
        frame();
        EXPECT_FALSE(first.expired());
    }
    frame();
    EXPECT_EQ(slot(), used);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(mRenderer->findVertexBuffer(vertices.get())->isReady());
}
