// What the OpenGL ES 2 back end tells GL, recorded call by call: state operations issue calls only for values
// that differ from what GL already holds.
#include "renderer/OGLES2TestSupport.h"

#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStencilState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace OGLES2TestSupport;
using Log = GLCallRecorder::Log;

TEST(OGLES2StateCache, StartFrameAppliesTheWholeCacheAndEndFrameLeavesNoArrayOrBufferBound)
{
    RecordedBackEnd backEnd;
    QxOGLES2Renderer& renderer = backEnd.mRenderer;
    const Log applied = {"glBindBuffer GL_ELEMENT_ARRAY_BUFFER 0",
                         "glDisable GL_BLEND",
                         "glBlendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA",
                         "glEnable GL_CULL_FACE",
                         "glFrontFace GL_CCW",
                         "glCullFace GL_BACK",
                         "glEnable GL_DEPTH_TEST",
                         "glDepthFunc GL_LESS",
                         "glDepthMask 1",
                         "glDisable GL_STENCIL_TEST",
                         "glStencilFunc GL_NEVER 0 0xffffffff",
                         "glStencilMask 0xffffffff",
                         "glStencilOp GL_KEEP GL_KEEP GL_KEEP"};
    // The constructor applies it too, then asks for the best mip levels.
    Log constructed = applied;
    constructed.push_back("glHint GL_GENERATE_MIPMAP_HINT GL_NICEST");
    EXPECT_EQ(backEnd.mGL.mLog, constructed);

    // Changes made during a frame are what the next frame applies; the active unit is restored when known.
    QxBlendState blend;
    blend.setEnabled(true);
    blend.setSrcBlend(QxBlendState::eSRC_ONE);
    renderer.setBlendState(&blend);
    renderer.enableNullTexture(3);
    backEnd.mGL.clear();
    renderer.startFrame(nullptr);
    EXPECT_TRUE(renderer.isInFrame());
    Log expected = applied;
    expected.insert(expected.begin() + 1, "glActiveTexture GL_TEXTURE3");
    expected[2] = "glEnable GL_BLEND";
    expected[3] = "glBlendFunc GL_ONE GL_ONE_MINUS_SRC_ALPHA";
    EXPECT_EQ(backEnd.mGL.mLog, expected);

    backEnd.mGL.clear();
    renderer.endFrame();
    EXPECT_FALSE(renderer.isInFrame());
    EXPECT_EQ(backEnd.mGL.mLog, (Log{"glBindBuffer GL_ARRAY_BUFFER 0", "glBindBuffer GL_ELEMENT_ARRAY_BUFFER 0"}));
}

TEST(OGLES2StateCache, BlendCallsFollowTheEnabledFlagAndOnlyChangedFactors)
{
    struct Step
    {
        bool enabled;
        int src;
        int dst;
        Log expected;
    };
    const Step steps[] = {
        // Disabled like the cache: nothing, and factors that differ are not even looked at.
        {false, QxBlendState::eSRC_ONE, QxBlendState::eDST_ZERO, {}},
        // On with the cached factors: no glBlendFunc.
        {true, QxBlendState::eSRC_SRC_ALPHA, QxBlendState::eDST_ONE_MINUS_SRC_ALPHA, {"glEnable GL_BLEND"}},
        {true, QxBlendState::eSRC_ONE, QxBlendState::eDST_ZERO, {"glBlendFunc GL_ONE GL_ZERO"}},
        {true, QxBlendState::eSRC_ONE, QxBlendState::eDST_ZERO, {}},
        {false, QxBlendState::eSRC_DST_COLOR, QxBlendState::eDST_SRC_COLOR, {"glDisable GL_BLEND"}},
        // Constant-colour factors are GL's own constants.
        {true,
         QxBlendState::eSRC_CONSTANT_COLOR,
         QxBlendState::eDST_ONE_MINUS_CONSTANT_ALPHA,
         {"glEnable GL_BLEND", "glBlendFunc GL_CONSTANT_COLOR GL_ONE_MINUS_CONSTANT_ALPHA"}},
        {true,
         QxBlendState::eSRC_ONE_MINUS_CONSTANT_ALPHA,
         QxBlendState::eDST_CONSTANT_COLOR,
         {"glBlendFunc GL_ONE_MINUS_CONSTANT_ALPHA GL_CONSTANT_COLOR"}},
        {true,
         QxBlendState::eSRC_SRC_ALPHA_SATURATE,
         QxBlendState::eDST_ONE_MINUS_DST_ALPHA,
         {"glBlendFunc GL_SRC_ALPHA_SATURATE GL_ONE_MINUS_DST_ALPHA"}},
    };
    RecordedBackEnd backEnd;
    for (size_t i = 0; i < std::size(steps); ++i) {
        QxBlendState blend;
        blend.setEnabled(steps[i].enabled);
        blend.setSrcBlend(steps[i].src);
        blend.setDstBlend(steps[i].dst);
        backEnd.mGL.clear();
        backEnd.mRenderer.setBlendState(&blend);
        EXPECT_EQ(backEnd.mGL.mLog, steps[i].expected) << "step " << i;
    }
}

TEST(OGLES2StateCache, ClearsForceTheWriteMasksTheCacheThenKnows)
{
    RecordedBackEnd backEnd;
    QxOGLES2Renderer& renderer = backEnd.mRenderer;
    auto stencil = [](uint32_t writeMask) {
        QxStencilState state;
        state.setEnabled(true);
        state.setWriteMask(writeMask);
        return state;
    };
    auto depth = [](bool writable) {
        QxDepthState state;
        state.setWritable(writable);
        return state;
    };
    const float clearColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    renderer.setClearColor(clearColor);
    renderer.setClearStencil(7);
    renderer.setClearDepth(0.5f);

    struct Step
    {
        std::function<void()> action;
        Log expected;
    };
    QxStencilState narrow = stencil(0xff);
    QxStencilState full = stencil(0xffffffffu);
    QxDepthState readOnly = depth(false);
    QxColorMaskState disabledMask;
    disabledMask.setEnabled(false);
    QxColorMaskState redOnly;
    redOnly.setEnabled(true);
    redOnly.setRedMask(true);
    QxClearState clearState;
    clearState.setEnabled(true);
    clearState.setBits(QxClearState::eColorBuffer | QxClearState::eStencilBuffer);
    clearState.setColor(QxVec4f{1.0f, 0.0f, 0.0f, 1.0f});
    clearState.setStencil(3);
    const Step steps[] = {
        {[&] { renderer.setStencilState(&narrow); }, {"glEnable GL_STENCIL_TEST", "glStencilMask 0xff"}},
        {[&] { renderer.clearBuffers(QxRenderer::eClearStencil); },
         {"glClearStencil 7", "glStencilMask 0xffffffff", "glClear 0x400"}},
        // The clear left every stencil bit writable, as this state wants.
        {[&] { renderer.setStencilState(&full); }, {}},
        {[&] { renderer.setStencilState(&narrow); }, {"glStencilMask 0xff"}},
        {[&] { renderer.setDepthState(&readOnly); }, {"glDepthMask 0"}},
        {[&] { renderer.clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth); },
         {"glClearColor 0.25 0.5 0.75 1", "glColorMask 1 1 1 1", "glClearDepthf 0.5", "glDepthMask 1",
          "glClear 0x4100"}},
        {[&] { renderer.setDepthState(&readOnly); }, {"glDepthMask 0"}},
        // A disabled colour mask leaves the clear's mask in force.
        {[&] { renderer.setColorMaskState(&disabledMask); }, {}},
        {[&] { renderer.setColorMaskState(&redOnly); }, {"glColorMask 1 0 0 0"}},
        {[&] { renderer.clearBuffers(0); }, {"glClear 0x0"}},
        // A clear state clears at once and leaves the masks alone.
        {[&] { renderer.setClearState(&clearState); },
         {"glClearColor 1 0 0 1", "glClearStencil 3", "glClear 0x4400"}},
        {[&] { renderer.setStencilState(&narrow); }, {}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        backEnd.mGL.clear();
        steps[i].action();
        EXPECT_EQ(backEnd.mGL.mLog, steps[i].expected) << "step " << i;
    }
}

TEST(OGLES2StateCache, AttributeArraysChangeOnlyWhereConsecutiveFormatsDiffer)
{
    RecordedBackEnd backEnd;
    QxRefPtr<QxRenderingTechnique> shaded = technique("shaded", {});
    // Same semantics in two format objects, then texture coordinates instead of colours, then a normal the
    // program does not read.
    QxRefPtr<QxVertexBuffer> coloured = vertices("P3fC4b", 3, QxGraphicsBuffer::eUsageStatic);
    QxRefPtr<QxVertexBuffer> colouredAgain = vertices("P3fC4b", 3, QxGraphicsBuffer::eUsageStatic);
    QxRefPtr<QxVertexBuffer> textured = vertices("P3fT02f", 3, QxGraphicsBuffer::eUsageStatic);
    QxRefPtr<QxVertexBuffer> lit = vertices("P3fN3f", 3, QxGraphicsBuffer::eUsageStatic);
    QxRefPtr<QxGeometry> a = geometry(QxGeometry::eTriangles, coloured.get());
    QxRefPtr<QxGeometry> b = geometry(QxGeometry::eTriangles, colouredAgain.get());
    QxRefPtr<QxGeometry> c = geometry(QxGeometry::eTriangles, textured.get());
    QxRefPtr<QxGeometry> d = geometry(QxGeometry::eTriangles, lit.get());
    QxRefPtr<QxRenderBatch> batches[] = {
        DrawTestSupport::batch(a.get(), shaded.get()), DrawTestSupport::batch(b.get(), shaded.get()),
        DrawTestSupport::batch(c.get(), shaded.get()), DrawTestSupport::batch(d.get(), shaded.get())};
    const Log expected[] = {
        {"glEnableVertexAttribArray 0", "glVertexAttribPointer 0 3 GL_FLOAT 0 16 +0",
         // Four colour bytes reach the program as 0 to 1.
         "glEnableVertexAttribArray 2", "glVertexAttribPointer 2 4 GL_UNSIGNED_BYTE 1 16 +12"},
        {"glVertexAttribPointer 0 3 GL_FLOAT 0 16 +0", "glVertexAttribPointer 2 4 GL_UNSIGNED_BYTE 1 16 +12"},
        {"glVertexAttribPointer 0 3 GL_FLOAT 0 20 +0", "glEnableVertexAttribArray 1",
         "glVertexAttribPointer 1 2 GL_FLOAT 0 20 +12", "glDisableVertexAttribArray 2"},
        {"glVertexAttribPointer 0 3 GL_FLOAT 0 24 +0", "glDisableVertexAttribArray 1"},
    };
    QxOGLES2Renderer& renderer = backEnd.mRenderer;
    renderer.startFrame(nullptr);
    for (size_t i = 0; i < std::size(batches); ++i) {
        backEnd.mGL.clear();
        renderer.renderItem(batches[i].get());
        EXPECT_EQ(backEnd.mGL.lines(
                      {"glEnableVertexAttribArray", "glDisableVertexAttribArray", "glVertexAttribPointer"}),
                  expected[i])
            << "batch " << i;
        EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}), Log{"glDrawArrays GL_TRIANGLES 0 3"}) << "batch " << i;
    }
    backEnd.mGL.clear();
    renderer.endFrame();
    EXPECT_EQ(backEnd.mGL.lines({"glDisableVertexAttribArray"}), Log{"glDisableVertexAttribArray 0"});
}

TEST(OGLES2StateCache, UniformsAreUploadedOnlyWhenTheirObjectOrVersionChanged)
{
    RecordedBackEnd backEnd;
    QxRefPtr<QxRenderingTechnique> tinted =
        technique("tinted", {{"uTint", QxShaderValue::eCT_Float4, {1, 0.5f, 0.25f, 1}},
                             {"uScale", QxShaderValue::eCT_Float1, {2}},
                             {"uUnused", QxShaderValue::eCT_Float1, {3}}});
    backEnd.mGL.mUndeclared = {"uUnused"};
    QxRefPtr<QxGeometry> shape =
        geometry(QxGeometry::eTriangles, vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic).get());
    // Two instances: two state sets over one program, sharing the technique's value objects.
    QxRefPtr<QxRenderBatch> first = DrawTestSupport::batch(shape.get(), tinted.get());
    QxRefPtr<QxRenderBatch> second = DrawTestSupport::batch(shape.get(), tinted.get());
    auto uploads = [&](const QxRenderBatch* batch) {
        backEnd.draw(batch);
        return backEnd.mGL.lines({"glUseProgram", "glUniform1i", "glUniform1f", "glUniform4fv"});
    };

    // Values from the last to the first; a name the program does not declare is skipped.
    EXPECT_EQ(uploads(first.get()),
              (Log{"glUseProgram 3", "glUniform1f uScale 2", "glUniform4fv uTint 1,0.5,0.25,1"}));
    // A new frame uses the program again but uploads nothing: GL kept the values.
    EXPECT_EQ(uploads(first.get()), Log{"glUseProgram 3"});
    // The other state set shares the program and the values.
    backEnd.mRenderer.startFrame(nullptr);
    backEnd.mGL.clear();
    backEnd.mRenderer.renderItem(first.get());
    backEnd.mRenderer.renderItem(second.get());
    backEnd.mRenderer.renderItem(first.get());
    backEnd.mRenderer.endFrame();
    EXPECT_EQ(backEnd.mGL.lines({"glUseProgram", "glUniform1f", "glUniform4fv"}), Log{"glUseProgram 3"});
    EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 3u);

    // An edited value is the first set's own: it goes up for that set, and the shared one again for the other.
    QxShaderParameters* own = pass(first.get())->getShaderParameters();
    const float scale = 4.0f;
    own->editValue(1)->setFloats(&scale, 1);
    EXPECT_EQ(uploads(first.get()), (Log{"glUseProgram 3", "glUniform1f uScale 4"}));
    EXPECT_EQ(uploads(second.get()), (Log{"glUseProgram 3", "glUniform1f uScale 2"}));
    EXPECT_EQ(uploads(second.get()), Log{"glUseProgram 3"});
    // A new version of the shared object reaches the program once.
    tinted->getPassStateSet(0)->getShaderParameters()->getValue(0)->incrementVersion();
    EXPECT_EQ(uploads(second.get()), (Log{"glUseProgram 3", "glUniform4fv uTint 1,0.5,0.25,1"}));
    EXPECT_EQ(uploads(first.get()), (Log{"glUseProgram 3", "glUniform1f uScale 4"}));
}

namespace {

// Whether GL blends at the frame's first draw, from the blend switches logged before it (off at the start).
bool blendsAtDraw(const Log& log)
{
    bool blending = false;
    for (const std::string& line : log) {
        if (line.rfind("glDraw", 0) == 0)
            return blending;
        if (line == "glEnable GL_BLEND")
            blending = true;
        else if (line == "glDisable GL_BLEND")
            blending = false;
    }
    ADD_FAILURE() << "nothing drawn";
    return blending;
}

} // namespace

// A pass blending by source alpha draws without blending where its program takes the vertex alpha, every vertex
// is opaque and every value scaling that alpha keeps it at 1; whatever breaks one of these keeps blending, also
// when it changes between frames.
TEST(OGLES2StateCache, OpaqueVertexColoursDrawWithoutBlending)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Column-major: red and green swapped, alpha kept.
    const float swap[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Alpha taken from red.
    const float redAlpha[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const std::string fromVertex = "#define QX_ALPHA_FROM_VERTEX\nQX_COLOR_MATRIX";
    struct Case
    {
        const char* name;
        std::string fragment;
        int usage;
        uint8_t alpha;
        float layerAlpha;
        const float* colorMatrix;
        bool blends;
    };
    const Case cases[] = {
        {"opaque", fromVertex, QxGraphicsBuffer::eUsageStatic, 255, 1.0f, identity, false},
        {"opaque through a colour matrix keeping alpha", fromVertex, QxGraphicsBuffer::eUsageStatic, 255, 1.0f,
         swap, false},
        {"one vertex translucent", fromVertex, QxGraphicsBuffer::eUsageStatic, 254, 1.0f, identity, true},
        {"layer alpha below 1", fromVertex, QxGraphicsBuffer::eUsageStatic, 255, 0.5f, identity, true},
        {"colour matrix making alpha", fromVertex, QxGraphicsBuffer::eUsageStatic, 255, 1.0f, redAlpha, true},
        {"program not saying where alpha comes from", "QX_COLOR_MATRIX", QxGraphicsBuffer::eUsageStatic, 255, 1.0f,
         identity, true},
        {"vertices in memory", fromVertex, QxGraphicsBuffer::eUsageMemory, 255, 1.0f, identity, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Vertex
        {
            float position[3];
            uint8_t colour[4];
        };
        const Vertex corners[3] = {
            {{0, 0, 0}, {10, 20, 30, 255}}, {{1, 0, 0}, {40, 50, 60, c.alpha}}, {{0, 1, 0}, {70, 80, 90, 255}}};
        QxRefPtr<QxVertexBuffer> buffer = vertices("P3fC4b", 3, c.usage, corners);
        QxRefPtr<QxRenderingTechnique> made = technique(
            "opaque",
            {{"uLayerAlpha", QxShaderValue::eCT_Float1, {c.layerAlpha}},
             {"uAlpha", QxShaderValue::eCT_Float1, {1.0f}},
             {"uCMatrix", QxShaderValue::eCT_Float4x4, std::vector<float>(c.colorMatrix, c.colorMatrix + 16)}},
            {}, "vertex", c.fragment);
        QxStateSet* set = made->getPassStateSet(0);
        QxBlendState* blend = set->editBlendState();
        blend->setEnabled(true);
        blend->setSrcBlend(QxBlendState::eSRC_SRC_ALPHA);
        blend->setDstBlend(QxBlendState::eDST_ONE_MINUS_SRC_ALPHA);
        QxRefPtr<QxRenderBatch> batch =
            DrawTestSupport::batch(geometry(QxGeometry::eTriangles, buffer.get()).get(), made.get());
        RecordedBackEnd backEnd;
        EXPECT_EQ(blendsAtDraw(backEnd.draw(batch.get())), c.blends);
        if (c.blends)
            continue;
        // The layer fading out blends again from the next frame, and blending stops when it is back.
        QxShaderValue* layerAlpha = set->getShaderParameters()->getValue(0);
        const float half = 0.5f, one = 1.0f;
        layerAlpha->setFloats(&half, 1);
        EXPECT_TRUE(blendsAtDraw(backEnd.draw(batch.get())));
        layerAlpha->setFloats(&one, 1);
        EXPECT_FALSE(blendsAtDraw(backEnd.draw(batch.get())));
        // A translucent vertex written into the buffer counts from its upload.
        reinterpret_cast<Vertex*>(buffer->getData()->getData())[2].colour[3] = 128;
        backEnd.mRenderer.update(buffer.get());
        EXPECT_TRUE(blendsAtDraw(backEnd.draw(batch.get())));
    }
}

// Tiles of one technique, each its own instance with its own world matrix, drawn one after another: the first
// applies the state set, the others set only the world matrix and their vertices. A tile whose state changes
// between frames leaves the run, and the next tile brings the run's state back.
TEST(OGLES2StateCache, ARunOfOneStateSetSetsOnlyWhatDiffersPerDraw)
{
    QxRefPtr<QxRenderingTechnique> shared =
        technique("tiles", {{"uWMatrix", QxShaderValue::eCT_Float4x4, std::vector<float>(16, 0.0f)},
                            {"uTint", QxShaderValue::eCT_Float4, {1.0f, 0.5f, 0.25f, 1.0f}}});
    shared->getPassStateSet(0)->editDepthState()->setEnabled(true);
    shared->getPassStateSet(0)->editBlendState()->setEnabled(false);
    std::vector<QxRefPtr<QxRenderBatch>> tiles;
    for (int tile = 0; tile < 3; ++tile) {
        QxRefPtr<QxVertexBuffer> buffer = vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic);
        tiles.push_back(
            DrawTestSupport::batch(geometry(QxGeometry::eTriangles, buffer.get()).get(), shared.get()));
        QxShaderParameters* parameters = pass(tiles.back().get())->getShaderParameters();
        const std::vector<float> world(16, float(tile + 1));
        parameters->editValue(0)->setFloats(world.data(), 16);
    }
    RecordedBackEnd backEnd;
    // The draws of one frame, each with the calls made for it.
    const auto frame = [&] {
        backEnd.mRenderer.startFrame(nullptr);
        std::vector<Log> draws;
        for (const QxRefPtr<QxRenderBatch>& tile : tiles) {
            backEnd.mGL.clear();
            backEnd.mRenderer.renderItem(tile.get());
            draws.push_back(backEnd.mGL.lines({"glUseProgram", "glUniform1i", "glUniform1f", "glUniform4fv",
                                               "glUniformMatrix4fv", "glEnable", "glDisable", "glBlendFunc",
                                               "glDepthFunc", "glDepthMask", "glBindBuffer", "glDrawArrays"}));
        }
        backEnd.mRenderer.endFrame();
        return draws;
    };
    const Log perDraw = {"glUniformMatrix4fv uWMatrix", "glBindBuffer GL_ARRAY_BUFFER 2",
                         "glDrawArrays GL_TRIANGLES 0 3"};
    frame();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Log> draws = frame();
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].front(), "glUseProgram 3");
        for (int tile = 1; tile < 3; ++tile) {
            Log expected = perDraw;
            expected[1] = "glBindBuffer GL_ARRAY_BUFFER " + std::to_string(tile + 4);
            EXPECT_EQ(draws[tile], expected) << "tile " << tile;
        }
    }
    // The middle tile starts blending: it switches blending on, the last tile off again.
    QxStateSet* middle = pass(tiles[1].get());
    middle->editBlendState()->setEnabled(true);
    const std::vector<Log> draws = frame();
    EXPECT_EQ(draws[1], (Log{"glEnable GL_BLEND", "glUniformMatrix4fv uWMatrix", "glBindBuffer GL_ARRAY_BUFFER 5",
                             "glDrawArrays GL_TRIANGLES 0 3"}));
    EXPECT_EQ(draws[2], (Log{"glDisable GL_BLEND", "glUniformMatrix4fv uWMatrix", "glBindBuffer GL_ARRAY_BUFFER 6",
                             "glDrawArrays GL_TRIANGLES 0 3"}));
}
