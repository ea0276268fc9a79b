/*
 * Tests how a renderer creates, uses and releases the back-end objects behind vertex formats,
 * buffers, programs and state sets, without a graphics device. A recording renderer makes
 * recording objects and both append to one log, so a test can compare the exact sequence of calls
 * with an expected list. Enabling a format or buffer creates its object on first use and registers
 * it. That object goes when the resource loses its last reference, when the renderer releases
 * everything, or when another object is attached in its place. The log belongs to the renderer, so
 * resources have to let go of their objects while the renderer still exists.
 */
#include "camera/QxCamera2.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderState.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Writes what is done to it, and its death (with "lost" once the context is gone), into the renderer's log.
class RecordingObject : public QxGraphicsObject
{
public:
    // The log is held by reference and written to even in the destructor, so it must outlive the
    // object.
    RecordingObject(QxRenderer* renderer, Log& log, std::string name)
        : QxGraphicsObject(renderer), mLog(log), mName(std::move(name))
    {}
    // The lost flag is read here, at deletion, so it has to be set on the object before the delete
    // for the suffix to appear.
    ~RecordingObject() override { mLog.push_back("delete " + mName + (isContextLost() ? " lost" : "")); }

    void enable(QxRenderer*) override { mLog.push_back("enable " + mName); }
    void disable(QxRenderer*) override { mLog.push_back("disable " + mName); }
    void upload(QxRenderer*) override { mLog.push_back("upload " + mName); }
    void invalidate() override { mLog.push_back("invalidate " + mName); }

private:
    Log& mLog;
    std::string mName;
};

// A back end that draws nothing and makes recording objects; it can look into the registries.
class RecordingRenderer : public QxRenderer
{
public:
    using QxRenderer::enable;
    using QxRenderer::unbind;

    explicit RecordingRenderer(QxStatisticsManager* statistics = nullptr) : QxRenderer(statistics) {}

    int getType() const override { return 1; }
    void renderList(const QxRenderNode*) override {}
    void renderItem(const QxRenderBatch*) override {}
    void startFrame(QxRenderCamera*) override {}
    void endFrame() override {}
    void setViewport(int, int, int, int) override {}
    void clearBuffers(unsigned int) override {}
    void unbind(const QxRenderBatch*) override {}
    // Declaring enable and unbind overloads in this class hides the inherited ones of the same
    // name. The using declarations above bring back those for formats and buffers; without them
    // the tests' calls on this class would not compile.
    void enable(const QxTexture2D*, int) override {}
    void unbind(const QxTexture2D*) override {}
    void enable(const QxTextureCube*, int) override {}
    void unbind(const QxTextureCube*) override {}
    void unbind(const QxGraphicsProgram* program) override { dropRealised(program); }
    void unbind(const QxStateSet* stateSet) override { dropRealised(stateSet); }
    void setAlphaState(const QxAlphaState*) override {}
    void setBlendState(const QxBlendState*) override {}
    void setCullState(const QxCullState*) override {}
    void setClearState(const QxClearState*) override {}
    void setColorMaskState(const QxColorMaskState*) override {}
    void setDepthState(const QxDepthState*) override {}
    void setFogState(const QxFogState*) override {}
    void setLightState(const QxLightState*) override {}
    void setMaterialState(const QxMaterialState*) override {}
    void setStencilState(const QxStencilState*) override {}
    void setWireState(const QxWireState*) override {}
    void drawGeometry(const QxGeometry*) override {}
    bool supportsShaders() const override { return false; }
    bool supportsEnhancedShaders() const override { return false; }
    void checkError() override {}
    void enableNullTexture(int) override {}
    // The create functions return a fresh object by raw pointer and register nothing themselves.
    // The name passed on is the one the tests expect in the log.
    QxGraphicsObject* createRenderBatch(const QxRenderBatch*) override { return make("batch"); }
    QxGraphicsObject* createVertexFormat(const QxVertexFormat*) override { return make("format"); }
    QxGraphicsObject* createVertexBuffer(const QxVertexBuffer*) override { return make("vertices"); }
    QxGraphicsObject* createIndexBuffer(const QxIndexBuffer*) override { return make("indices"); }
    QxGraphicsObject* createTexture2D(const QxTexture2D*) override { return make("texture"); }
    QxGraphicsObject* createTextureCube(const QxTextureCube*) override { return make("cube"); }
    QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram*, const QxShaderParameters*) override
    {
        return make("program");
    }
    QxGraphicsObject* createStateSet(const QxStateSet*) override { return make("stateSet"); }

    // Counts formats, vertex buffers and index buffers together. Textures, programs and state sets
    // are not part of the sum.
    size_t registered() const { return mVertexFormats.size() + mVertexBuffers.size() + mIndexBuffers.size(); }
    // The registries are looked up by the resource's address, so the pointer is compared and not
    // what it points to.
    bool isRegistered(const QxVertexFormat* r) const { return mVertexFormats.count(r) == 1; }
    bool isRegistered(const QxVertexBuffer* r) const { return mVertexBuffers.count(r) == 1; }
    bool isRegistered(const QxIndexBuffer* r) const { return mIndexBuffers.count(r) == 1; }

    // Public so that tests can read it and clear it between steps. As a member of the derived
    // class it is destroyed before the QxRenderer destructor runs, so no recording object may be
    // deleted that late.
    Log mLog;

private:
    // Programs and state sets keep their back-end object themselves; the back end deletes it.
    template <class R> void dropRealised(const R* resource)
    {
        // Deleting null does nothing, so a resource without a back-end object may come here. The
        // pointer is cleared afterwards so that a second drop cannot delete the same object again.
        delete resource->getRealised();
        resource->setRealised(nullptr);
    }

    // Logs the creation first, then hands the same name to the object, so the later enable,
    // disable and delete entries can be matched to it. The object learns its renderer from the
    // this pointer.
    QxGraphicsObject* make(const char* name)
    {
        mLog.push_back(std::string("create ") + name);
        return new RecordingObject(this, mLog, name);
    }
};

// Reports a unit as bound when its index is within the renderer's range, and negative or too large
// indices as unbound. The first test expects 3 to be bound and 4 not.
class BoundUnits : public QxRenderState
{
public:
    bool isTextureUnitBound(int unit) const override { return unit >= 0 && unit < QxRenderer::mscTextureUnits; }
};

// A back end that keeps a current-binding record, as the real ones do.
class RendererWithState : public RecordingRenderer
{
public:
    // The member is already constructed when the constructor body runs, so its address can be
    // stored in the base class. The base has a borrowed pointer and must not delete it.
    RendererWithState() { mRenderState = &mUnits; }

private:
    BoundUnits mUnits;
};

} // namespace

TEST(Renderer, NewRendererStartsNeutralAndStoresWhatItIsGiven)
{
    int statisticsStandIn = 0;
    // The address of a plain int serves as a distinct pointer value. It is compared and not
    // dereferenced, so this works just as long as the renderer merely stores what it is given.
    auto* statistics = reinterpret_cast<QxStatisticsManager*>(&statisticsStandIn);
    RecordingRenderer renderer(statistics);
    const float* clear = renderer.getClearColor();
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_FALSE(renderer.getUseShaders());
    EXPECT_FALSE(renderer.isInFrame());
    EXPECT_EQ(renderer.getCamera(), nullptr);
    // The base class leaves the record null; a back end has to install one, as RendererWithState
    // does below.
    EXPECT_EQ(renderer.getRenderState(), nullptr);
    EXPECT_EQ(renderer.getStatisticsManager(), statistics);

    // Colours outside 0..1 are the caller's business.
    const float wild[4] = {-1.0f, 2.5f, 0.25f, 7.0f};
    renderer.setClearColor(wild);
    // Reads through the pointer fetched before setClearColor, so this also checks that
    // getClearColor points into the renderer's own storage and does not hand out a copy. The
    // values must come back without clamping.
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{-1.0f, 2.5f, 0.25f, 7.0f}));
    renderer.setClearDepth(0.5f);
    renderer.setClearStencil(-3);
    renderer.setUseShaders(true);
    QxCamera2 camera(true);
    renderer.setCamera(&camera);
    EXPECT_EQ(renderer.getClearDepth(), 0.5f);
    EXPECT_EQ(renderer.getClearStencil(), -3);
    EXPECT_TRUE(renderer.getUseShaders());
    EXPECT_EQ(renderer.getCamera(), &camera);

    RendererWithState withState;
    ASSERT_NE(withState.getRenderState(), nullptr);
    EXPECT_TRUE(withState.getRenderState()->isTextureUnitBound(3));
    EXPECT_FALSE(withState.getRenderState()->isTextureUnitBound(4));
}

// Each kind goes through the same life: realised once on first use, enabled as often as asked, uploaded
// and disabled only when realised, and released when its last reference goes, from its registry too.
template <class R> void checkRealisation(const char* name, QxRefPtr<R> resource, QxRefPtr<R> neverUsed)
{
    // Both references are taken by value and the caller must keep no other, or setting them to
    // null below would not destroy the resources. The resource gets realised; neverUsed shows that
    // the other calls do not realise anything by themselves.
    SCOPED_TRACE(name);
    RecordingRenderer renderer;
    // Has to be the name that this kind's create function passes to make, because the expected log
    // entries are built from it.
    const std::string n = name;

    renderer.enable(resource.get());
    renderer.enable(resource.get());
    EXPECT_EQ(renderer.mLog, (Log{"create " + n, "enable " + n, "enable " + n}));
    ASSERT_NE(resource->getRealised(), nullptr);
    EXPECT_EQ(resource->getRealised()->getRenderer(), &renderer);
    EXPECT_TRUE(renderer.isRegistered(resource.get()));
    // With exactly one entry, enabling a vertex buffer is also shown not to register the format it
    // was built with.
    EXPECT_EQ(renderer.registered(), 1u);

    renderer.mLog.clear();
    renderer.disable(resource.get());
    // Disabling or unbinding a resource that was not realised must neither create an object nor
    // write to the log.
    renderer.disable(neverUsed.get());
    renderer.unbind(neverUsed.get());
    EXPECT_EQ(renderer.mLog, (Log{"disable " + n}));
    EXPECT_EQ(neverUsed->getRealised(), nullptr);
    EXPECT_EQ(renderer.registered(), 1u);

    renderer.mLog.clear();
    // Parameters outlive the function's local variables, so without this the resource would be
    // destroyed after the renderer and its log.
    resource = nullptr;
    neverUsed = nullptr;
    // One delete entry is expected although two resources died, since the unused one had no
    // back-end object.
    EXPECT_EQ(renderer.mLog, (Log{"delete " + n}));
    EXPECT_EQ(renderer.registered(), 0u);
}

TEST(Renderer, ResourcesAreRealisedOnceAndReleasedWithTheirLastReference)
{
    checkRealisation<QxVertexFormat>("format", QxVertexFormat::fromString("P3fC4b"),
                                     QxVertexFormat::fromString("P3f"));
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    // The template argument is spelled out because R cannot be deduced from a raw pointer; the
    // pointers turn into references once R is known.
    checkRealisation<QxVertexBuffer>("vertices", new QxVertexBuffer(format.get(), 3, 1),
                                     new QxVertexBuffer(format.get(), 3, 1));
    checkRealisation<QxIndexBuffer>("indices", new QxIndexBuffer(3, 2, 1), new QxIndexBuffer(3, 2, 1));

    // Changed vertex bytes reach only a realised buffer's back-end object.
    RecordingRenderer renderer;
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageDynamic));
    // Comes before the first enable and must leave no trace: the log below starts with the
    // creation and holds a single upload, from the second update.
    renderer.update(buffer.get());
    renderer.enable(buffer.get());
    renderer.update(buffer.get());
    EXPECT_EQ(renderer.mLog, (Log{"create vertices", "enable vertices", "upload vertices"}));
    buffer = nullptr;
}

TEST(Renderer, ReleasingEverythingLeavesResourcesToBeRealisedAgain)
{
    for (bool contextLost : {true, false}) {
        SCOPED_TRACE(contextLost ? "context lost" : "context kept");
        const std::string lost = contextLost ? " lost" : "";
        RecordingRenderer renderer;
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
        QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, 1));
        QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(3, 2, 1));
        renderer.enable(indices.get());
        renderer.enable(format.get());
        renderer.enable(vertices.get());
        renderer.mLog.clear();

        renderer.releaseRenderObjects(contextLost);
        // The order matters here: it is the opposite of the enabling order above, so a release in
        // order of first use would fail. In the first pass the entries end in lost, which means
        // the objects were told about the context before being deleted.
        EXPECT_EQ(renderer.mLog, (Log{"delete vertices" + lost, "delete format" + lost, "delete indices" + lost}));
        EXPECT_EQ(renderer.registered(), 0u);
        EXPECT_EQ(format->getRealised(), nullptr);
        EXPECT_EQ(vertices->getRealised(), nullptr);
        EXPECT_EQ(indices->getRealised(), nullptr);

        renderer.mLog.clear();
        // The resource itself survived the release, so enabling it creates and registers a new
        // back-end object.
        renderer.enable(vertices.get());
        EXPECT_EQ(renderer.mLog, (Log{"create vertices", "enable vertices"}));
        EXPECT_TRUE(renderer.isRegistered(vertices.get()));

        // Resources released before they die leave nothing to delete twice.
        renderer.mLog.clear();
        format = nullptr;
        indices = nullptr;
        vertices = nullptr;
        // Only the vertex buffer was realised again, so it alone has an object to delete. The
        // entry has no lost suffix in either pass, because the new object was made after the
        // release.
        EXPECT_EQ(renderer.mLog, (Log{"delete vertices"}));
    }
}

TEST(Renderer, AttachingReplacesTheBackEndObjectOfAnotherRenderer)
{
    RecordingRenderer first;
    RecordingRenderer second;
    QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(3, 2, 1));
    first.enable(indices.get());
    // Made without a renderer and logging to the second one's log, so the test can see that attach
    // fills in the renderer and which object was deleted.
    auto* object = new RecordingObject(nullptr, second.mLog, "attached");
    second.attach(indices.get(), object);
    // The old object is deleted during attach, and the first renderer forgets the resource
    // although the call was made on the second.
    EXPECT_EQ(first.mLog, (Log{"create indices", "enable indices", "delete indices"}));
    EXPECT_EQ(first.registered(), 0u);
    EXPECT_TRUE(second.isRegistered(indices.get()));
    EXPECT_EQ(indices->getRealised(), object);
    EXPECT_EQ(object->getRenderer(), &second);
    // The attached object now belongs to the resource, so dropping the last reference deletes it
    // just like one the renderer created.
    indices = nullptr;
    EXPECT_EQ(second.mLog, (Log{"delete attached"}));
}

TEST(Renderer, StateSetsAndProgramsHaveTheirBackEndObjectsDroppedWhenTheyDie)
{
    RecordingRenderer renderer;
    QxRefPtr<QxStateSet> never = new QxStateSet();
    // With no back-end object, both invalidating and destroying the state set must pass without
    // touching the log.
    never->invalidate();
    never = nullptr;
    EXPECT_TRUE(renderer.mLog.empty());

    QxRefPtr<QxStateSet> stateSet = new QxStateSet();
    QxRefPtr<QxGraphicsProgram> program = new QxGraphicsProgram();
    // These two kinds are realised by hand, by creating the object and storing it in the resource.
    // Neither resource is given the renderer directly; the link to it is the back-end object,
    // which was made with it.
    stateSet->setRealised(renderer.createStateSet(stateSet.get()));
    program->setRealised(renderer.createGraphicsProgram(program.get(), nullptr));
    stateSet->invalidate();
    // Released one after the other, so the log also shows that each object is deleted at its own
    // resource's death. The invalidate entry comes from the state set passing the call on to its
    // object.
    stateSet = nullptr;
    program = nullptr;
    EXPECT_EQ(renderer.mLog, (Log{"create stateSet", "create program", "invalidate stateSet", "delete stateSet",
                                  "delete program"}));
}
