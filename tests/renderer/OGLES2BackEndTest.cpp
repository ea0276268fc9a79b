// The OpenGL ES 2 back end's objects, recorded call by call: geometry, textures, programs, state sets and
// the life of what they make in GL.
#include "renderer/OGLES2TestSupport.h"

#include "renderer/gles2/QxOGLES2GraphicsProgram.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxWireState.h"
#include "textures/QxTextureCube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace OGLES2TestSupport;
using Log = GLCallRecorder::Log;

namespace {

// Used on captured stdout, where the warning may stand among other words, so the checks fix the
// reason given and not the whole printed line.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The lines of `log` that start with `prefix`.
Log starting(const Log& log, const std::string& prefix)
{
    // Order and repeats are kept, so the result can be compared with an expected Log entry by
    // entry. Needed for logs already copied out of the recorder; for its current log the tests
    // call lines() instead.
    Log kept;
    // rfind with position 0 can match at the very start of the line and nowhere else, so this is a
    // prefix test. A plain find would also accept the text further inside a line.
    std::copy_if(log.begin(), log.end(), std::back_inserter(kept),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return kept;
}

} // namespace

// Each case draws one three-vertex geometry twice and compares the draw call, and what was
// printed, with the table. The refused cases expect no draw call at all but a warning that names
// the offending value.
TEST(OGLES2Geometry, DrawsWithThePrimitiveTheIndicesAndTheWireFlagAsked)
{
    // Nine floats make three "P3f" vertices, which is where the count 3 in the expected
    // glDrawArrays lines comes from, and why index 3 is the first one out of range.
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct Case
    {
        // Printed with a failing check, since the loop runs the whole table inside one test.
        const char* name;
        int type;
        bool wire;
        int indexSize; // 0: no indices
        std::vector<uint32_t> indices;
        // Means something only when indexSize is not 0; the cases without indices put 0 here.
        int indexUsage;
        // The calls of a single draw. Left empty where the geometry must be refused.
        Log expected;
        // Null means that nothing at all may be printed, not merely that no warning is looked for.
        const char* warning;
    };
    // Wire turns triangles into GL_LINES and a strip into GL_LINE_STRIP, with the vertex count
    // unchanged. For indices, "+0" is an offset into the bound element buffer, while "mem+0" is an
    // address in client memory, as expected for eUsageMemory. The line strip has 4 indices over 3
    // vertices: the count drawn is that of the indices, and repeating one is allowed.
    const Case cases[] = {
        {"triangles", QxGeometry::eTriangles, false, 0, {}, 0, {"glDrawArrays GL_TRIANGLES 0 3"}, nullptr},
        {"fan", QxGeometry::eTriangleFan, false, 0, {}, 0, {"glDrawArrays GL_TRIANGLE_FAN 0 3"}, nullptr},
        {"points of type 0", QxGeometry::eNone, false, 0, {}, 0, {"glDrawArrays GL_POINTS 0 3"}, nullptr},
        {"wire triangles", QxGeometry::eTriangles, true, 0, {}, 0, {"glDrawArrays GL_LINES 0 3"}, nullptr},
        {"wire strip", QxGeometry::eTriangleStrip, true, 0, {}, 0, {"glDrawArrays GL_LINE_STRIP 0 3"}, nullptr},
        {"bytes",
         QxGeometry::eTriangles,
         false,
         1,
         {0, 1, 2},
         QxGraphicsBuffer::eUsageStatic,
         {"glDrawElements GL_TRIANGLES 3 GL_UNSIGNED_BYTE +0"},
         nullptr},
        {"shorts",
         QxGeometry::eLineStrip,
         false,
         2,
         {2, 1, 0, 1},
         QxGraphicsBuffer::eUsageDynamic,
         {"glDrawElements GL_LINE_STRIP 4 GL_UNSIGNED_SHORT +0"},
         nullptr},
        {"ints",
         QxGeometry::eTriangles,
         false,
         4,
         {0, 1, 2},
         QxGraphicsBuffer::eUsageStatic,
         {"glDrawElements GL_TRIANGLES 3 GL_UNSIGNED_INT +0"},
         nullptr},
        {"indices in memory",
         QxGeometry::eTriangles,
         false,
         2,
         {0, 1, 2},
         QxGraphicsBuffer::eUsageMemory,
         {"glDrawElements GL_TRIANGLES 3 GL_UNSIGNED_SHORT mem+0"},
         nullptr},
        // Refused, with the reason.
        {"3-byte indices",
         QxGeometry::eTriangles,
         false,
         3,
         {0, 1, 2},
         QxGraphicsBuffer::eUsageStatic,
         {},
         "Indices of 3 bytes are not drawn"},
        {"index past the vertices",
         QxGeometry::eTriangles,
         false,
         2,
         {0, 1, 3},
         QxGraphicsBuffer::eUsageStatic,
         {},
         "Indices up to 3 are not drawn over 3 vertices"},
        {"unknown primitive", 9, false, 0, {}, 0, {}, "unknown primitive type 9"},
    };
    for (const Case& c : cases) {
        // A new back end for each case, so that no GL object, binding or already printed warning
        // carries over from the case before.
        RecordedBackEnd backEnd;
        QxRefPtr<QxRenderingTechnique> plain = technique("plain", {});
        if (c.wire)
            plain->getPassStateSet(0)->editWireState()->setEnabled(true);
        QxRefPtr<QxVertexBuffer> corners = vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic, triangle);
        // An indexSize of 0 leaves the pointer null, and geometry() then gets no index buffer,
        // which leads to glDrawArrays.
        QxRefPtr<QxIndexBuffer> list = c.indexSize ? indices(c.indexSize, c.indices, c.indexUsage) : nullptr;
        // Tells the recorder where the index bytes lie, so that a pointer into them is logged as
        // "mem+" and an offset. A raw address would differ from run to run and could not be
        // written in the table.
        if (list)
            backEnd.mGL.setMemory(list->getData()->getData(), list->getData()->getSize());
        QxRefPtr<QxGeometry> shape = geometry(c.type, corners.get(), list.get());
        QxRefPtr<QxRenderBatch> batch = DrawTestSupport::batch(shape.get(), plain.get());
        // The capture spans both draws; a warning repeated on the second one would otherwise go
        // unseen.
        testing::internal::CaptureStdout();
        backEnd.draw(batch.get());
        backEnd.draw(batch.get());
        const std::string printed = testing::internal::GetCapturedStdout();
        Log twice = c.expected;
        twice.insert(twice.end(), c.expected.begin(), c.expected.end());
        // The recorder holds the calls of the latest draw, so this compares the second draw with
        // the calls of one draw. It shows that a geometry already realised is still drawn, or
        // still refused, in the same way.
        EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays", "glDrawElements"}), c.expected) << c.name;
        if (c.warning) {
            EXPECT_TRUE(contains(printed, c.warning)) << c.name << ": " << printed;
            // Once, not at every frame.
            EXPECT_EQ(printed.find(c.warning), printed.rfind(c.warning)) << c.name;
        } else {
            EXPECT_EQ(printed, "") << c.name;
        }
    }
}

// The element buffer binding is GL state that outlasts a draw. The first batch leaves its index
// buffer bound, and the second, which has no indices, must take it off once and not again when it
// is repeated.
TEST(OGLES2Geometry, AGeometryWithoutIndicesUnbindsTheElementBufferOfThePreviousOne)
{
    RecordedBackEnd backEnd;
    QxRefPtr<QxRenderingTechnique> plain = technique("plain", {});
    QxRefPtr<QxVertexBuffer> corners = vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic);
    // Both geometries share the same vertex buffer, so the difference between the two batches is
    // the index buffer alone.
    QxRefPtr<QxGeometry> indexed = geometry(QxGeometry::eTriangles, corners.get(),
                                            indices(2, {0, 1, 2}, QxGraphicsBuffer::eUsageStatic).get());
    QxRefPtr<QxGeometry> listed = geometry(QxGeometry::eTriangles, corners.get());
    QxRefPtr<QxRenderBatch> first = DrawTestSupport::batch(indexed.get(), plain.get());
    QxRefPtr<QxRenderBatch> second = DrawTestSupport::batch(listed.get(), plain.get());
    QxOGLES2Renderer& renderer = backEnd.mRenderer;
    // The frame is opened by hand instead of through backEnd.draw(), so that both batches fall in
    // the same frame and the log can be emptied between them.
    renderer.startFrame(nullptr);
    renderer.renderItem(first.get());
    // Drops the uploads and binds of the first batch. What stays in the log is what the change to
    // the second batch costs.
    backEnd.mGL.clear();
    renderer.renderItem(second.get());
    renderer.renderItem(second.get());
    // Name 4 is the vertex buffer: the two shaders and the program took 1 to 3. GL_ARRAY_BUFFER is
    // bound for both items, but the element buffer is set to 0 before the first draw only, since
    // the second finds it already unbound.
    EXPECT_EQ(
        backEnd.mGL.lines({"glBindBuffer", "glDrawArrays"}),
        (Log{"glBindBuffer GL_ARRAY_BUFFER 4", "glBindBuffer GL_ELEMENT_ARRAY_BUFFER 0",
             "glDrawArrays GL_TRIANGLES 0 3", "glBindBuffer GL_ARRAY_BUFFER 4", "glDrawArrays GL_TRIANGLES 0 3"}));
    renderer.endFrame();
}

// A buffer of eUsageMemory never gets a GL buffer: its attributes point straight at its bytes. One
// of eUsageDynamic is uploaded once and then rewritten in place by update().
TEST(OGLES2Geometry, VerticesInMemoryAreReadFromTheirAddressAndOnlyBufferObjectsAreUploadedAgain)
{
    RecordedBackEnd backEnd;
    QxRefPtr<QxRenderingTechnique> plain = technique("plain", {});
    // A "P3fC4b" vertex is 3 floats and 4 bytes, so 12 + 4 = 16 bytes. That gives the stride 16
    // and the colour at offset 12 in the expected pointers.
    QxRefPtr<QxVertexBuffer> streamed = vertices("P3fC4b", 4, QxGraphicsBuffer::eUsageMemory);
    QxRefPtr<QxVertexBuffer> dynamic = vertices("P3f", 4, QxGraphicsBuffer::eUsageDynamic);
    // Registered before the draw so that the attribute pointers are logged relative to the start
    // of this data.
    backEnd.mGL.setMemory(streamed->getData()->getData(), streamed->getData()->getSize());
    QxRefPtr<QxRenderBatch> fromMemory =
        DrawTestSupport::batch(geometry(QxGeometry::eTriangleStrip, streamed.get()).get(), plain.get());
    QxRefPtr<QxRenderBatch> fromBuffer =
        DrawTestSupport::batch(geometry(QxGeometry::eTriangleStrip, dynamic.get()).get(), plain.get());

    const Log drawn = backEnd.draw(fromMemory.get());
    // Drawing from client memory must make no buffer object and copy nothing into one.
    EXPECT_EQ(backEnd.mGL.lines({"glGenBuffers", "glBufferData"}), Log{});
    EXPECT_EQ(backEnd.mGL.lines({"glVertexAttribPointer"}),
              (Log{"glVertexAttribPointer 0 3 GL_FLOAT 0 16 mem+0",
                   "glVertexAttribPointer 2 4 GL_UNSIGNED_BYTE 1 16 mem+12"}));
    backEnd.draw(fromBuffer.get());
    // 4 vertices of 12 bytes are 48 bytes. The buffer gets name 4, straight after the two shaders
    // and the program, which also shows that the batch drawn from memory used up no name.
    EXPECT_EQ(backEnd.mGL.lines({"glGenBuffers", "glBufferData"}),
              (Log{"glGenBuffers 1 4", "glBufferData GL_ARRAY_BUFFER 48 GL_DYNAMIC_DRAW"}));

    backEnd.mGL.clear();
    backEnd.mRenderer.update(streamed.get());
    backEnd.mRenderer.update(dynamic.get());
    // The whole log is compared: update() of the memory buffer adds no call, as the next draw
    // reads the bytes where they are. The dynamic one keeps its storage, has its 48 bytes replaced
    // by glBufferSubData, and is unbound afterwards.
    EXPECT_EQ(backEnd.mGL.mLog, (Log{"glBindBuffer GL_ARRAY_BUFFER 4", "glBufferSubData GL_ARRAY_BUFFER 0 48",
                                     "glBindBuffer GL_ARRAY_BUFFER 0"}));
}

// GL takes each row to start at a multiple of GL_UNPACK_ALIGNMENT, 4 by default. Tightly packed
// rows whose length is not a multiple of 4 would be read from wrong places, so the alignment is
// lowered for the upload and then put back to 4.
TEST(OGLES2Textures, EveryUncompressedFormatIsUploadedWithTheAlignmentItsRowsNeed)
{
    struct Case
    {
        int format;
        // Holds the alignment calls and the upload in one list, because their order matters: set,
        // upload, restore.
        Log expected;
    };
    const std::string image = "glTexImage2D GL_TEXTURE_2D 0 ";
    // With 3 pixels to a row, RGBA8888 has rows of 12 bytes and needs no change. The 2-byte
    // formats have rows of 6 bytes and need alignment 2. RGB888 has rows of 9 bytes and the 1-byte
    // formats rows of 3, so these need 1.
    const Case cases[] = {
        {QxGraphicsTexture::eRGBA8888, {image + "GL_RGBA 3 2 GL_RGBA GL_UNSIGNED_BYTE"}},
        {QxGraphicsTexture::eRGBA4444,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 2", image + "GL_RGBA 3 2 GL_RGBA GL_UNSIGNED_SHORT_4_4_4_4",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
        {QxGraphicsTexture::eRGBA5551,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 2", image + "GL_RGBA 3 2 GL_RGBA GL_UNSIGNED_SHORT_5_5_5_1",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
        {QxGraphicsTexture::eRGB888,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 1", image + "GL_RGB 3 2 GL_RGB GL_UNSIGNED_BYTE",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
        {QxGraphicsTexture::eRGB565,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 2", image + "GL_RGB 3 2 GL_RGB GL_UNSIGNED_SHORT_5_6_5",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
        {QxGraphicsTexture::eLuminance8,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 1", image + "GL_LUMINANCE 3 2 GL_LUMINANCE GL_UNSIGNED_BYTE",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
        {QxGraphicsTexture::eAlpha8,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 1", image + "GL_ALPHA 3 2 GL_ALPHA GL_UNSIGNED_BYTE",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
        {QxGraphicsTexture::eLuminanceAlpha88,
         {"glPixelStorei GL_UNPACK_ALIGNMENT 2",
          image + "GL_LUMINANCE_ALPHA 3 2 GL_LUMINANCE_ALPHA GL_UNSIGNED_BYTE",
          "glPixelStorei GL_UNPACK_ALIGNMENT 4"}},
    };
    for (const Case& c : cases) {
        RecordedBackEnd backEnd;
        // The width of 3 is what makes the cases differ. At a width of 4 the rows of every format
        // here would be multiples of 4 bytes, and a wrong alignment would not matter.
        QxRefPtr<QxTexture2D> picture = texture(c.format, 3, 2);
        // enable() makes and uploads the texture by itself, so no batch, pass or frame is needed
        // here.
        backEnd.mRenderer.enable(picture.get(), 0);
        EXPECT_EQ(backEnd.mGL.lines({"glPixelStorei", "glTexImage2D"}), c.expected) << "format " << c.format;
        EXPECT_TRUE(backEnd.mRenderer.getRenderState()->isTextureUnitBound(0));
    }

    // Compressed pixels cannot be taken: no GL texture, and a warning that says so.
    RecordedBackEnd backEnd;
    // The 10 in the expected warning is the numeric value of this format, so renumbering the
    // enumeration would change the text.
    QxRefPtr<QxTexture2D> compressed = texture(QxGraphicsTexture::eCompressed4bppA, 8, 8);
    testing::internal::CaptureStdout();
    backEnd.mRenderer.enable(compressed.get(), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The refusal comes before glGenTextures, so there is no texture name left to delete.
    EXPECT_EQ(backEnd.mGL.lines({"glGenTextures", "glTexImage2D"}), Log{});
    EXPECT_TRUE(contains(printed, "Texture of format 10, 8 x 8 is not drawn")) << printed;
}

// A layout is a claim about the pixel buffer. It has to be checked against the bytes really held,
// since glTexImage2D is given a bare pointer and would read past the end.
TEST(OGLES2Textures, PixelsThatDoNotFitTheirLevelsAreRefused)
{
    RecordedBackEnd backEnd;
    QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
    // 40 bytes are given, while the layout set below asks for 64. The claimed size agrees with the
    // 4 x 4 dimensions, so comparing those two finds nothing wrong; the size of the buffer itself
    // has to be looked at.
    bytes->copyData(std::string(40, '\x7f').data(), 40);
    QxRefPtr<QxTexture2D> claimed(new QxTexture2D(QxGraphicsTexture::eRGBA8888, bytes));
    // 4 x 4 RGBA needs 64 bytes.
    claimed->setLayout(QxGraphicsTexture::eRGBA8888, 64, 4, 4, 1);
    testing::internal::CaptureStdout();
    backEnd.mRenderer.enable(claimed.get(), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(backEnd.mGL.lines({"glGenTextures", "glTexImage2D"}), Log{});
    EXPECT_TRUE(contains(printed, "level 0 does not fit its pixel buffer")) << printed;
}

// OpenGL ES 2 generates mip levels only for power-of-two sizes, and a mipmap filter on a texture
// without its levels makes it incomplete. The filter asked for is therefore reduced to what the
// texture can support, and the draw still takes place.
TEST(OGLES2Textures, MipLevelsAndFiltersFollowWhatOpenGLES2Allows)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        // Levels present in the pixel data, each uploaded by its own glTexImage2D. Levels that GL
        // generates are not counted here.
        int levels;
        bool autoMipmap;
        int filter;
        // Whether glGenerateMipmap is expected, which takes both autoMipmap and power-of-two
        // sides.
        bool generated;
        // The first two entries are the defaults set at upload, min then mag. The next two come
        // from the sampler, mag then min, and are absent when it has no filter.
        Log filters;
    };
    const std::string min = "glTexParameteri GL_TEXTURE_2D GL_TEXTURE_MIN_FILTER ";
    const std::string mag = "glTexParameteri GL_TEXTURE_2D GL_TEXTURE_MAG_FILTER ";
    // For "nearest, one level" the sampler asks for a mipmap filter, but with a single level its
    // mip part is dropped and GL_NEAREST is left. "Given levels" has the full chain of 64, 32, 16,
    // 8, 4, 2 and 1, hence 7 uploads, a mipmap default and nothing to generate.
    const Case cases[] = {
        // Not a power of two: no levels are made, and a mipmap filter samples level 0 only.
        {"100 x 64",
         100,
         64,
         1,
         true,
         QxTextureSampler::eSF_Linear_Linear,
         false,
         {min + "GL_LINEAR", mag + "GL_LINEAR", mag + "GL_LINEAR", min + "GL_LINEAR"}},
        {"256 x 256",
         256,
         256,
         1,
         true,
         QxTextureSampler::eSF_Linear_Linear,
         true,
         {min + "GL_LINEAR_MIPMAP_LINEAR", mag + "GL_LINEAR", mag + "GL_LINEAR", min + "GL_LINEAR_MIPMAP_LINEAR"}},
        {"nearest, one level",
         64,
         64,
         1,
         false,
         QxTextureSampler::eSF_Nearest_Linear,
         false,
         {min + "GL_LINEAR", mag + "GL_LINEAR", mag + "GL_NEAREST", min + "GL_NEAREST"}},
        {"given levels",
         64,
         64,
         7,
         false,
         QxTextureSampler::eSF_Nearest_Nearest,
         false,
         {min + "GL_LINEAR_MIPMAP_LINEAR", mag + "GL_LINEAR", mag + "GL_LINEAR",
          min + "GL_NEAREST_MIPMAP_NEAREST"}},
        // No filter: the defaults set at upload stay (GL's own default would need levels).
        {"no filter", 64, 64, 1, false, QxTextureSampler::eSF_None, false, {min + "GL_LINEAR", mag + "GL_LINEAR"}},
    };
    for (const Case& c : cases) {
        RecordedBackEnd backEnd;
        QxRefPtr<QxRenderingTechnique> sampled = technique("sampled", {}, {"sDiffuse"});
        QxRefPtr<QxTexture2D> picture = texture(QxGraphicsTexture::eRGBA8888, c.width, c.height, c.levels);
        picture->setAutoMipmap(c.autoMipmap);
        QxRefPtr<QxRenderBatch> batch = DrawTestSupport::batch(
            geometry(QxGeometry::eTriangles, vertices("P3fT02f", 3, QxGraphicsBuffer::eUsageStatic).get()).get(),
            sampled.get());
        // The sampler belongs to the batch's own pass. It is set before the first draw, so that
        // upload and sampler parameters land in the same log.
        QxTextureSampler* sampler = pass(batch.get())->getShaderParameters()->editSampler(0);
        sampler->setTexture(picture.get());
        sampler->setFilter(c.filter);
        // Axis 0 becomes GL_TEXTURE_WRAP_S and axis 1 GL_TEXTURE_WRAP_T. The two get different
        // modes so that swapped axes would show.
        sampler->setClamp(0, QxTextureSampler::eSC_ClampEdge);
        sampler->setClamp(1, QxTextureSampler::eSC_Repeat);
        const Log first = backEnd.draw(batch.get());
        EXPECT_EQ(starting(first, "glTexImage2D").size(), static_cast<size_t>(c.levels)) << c.name;
        EXPECT_EQ(backEnd.mGL.lines({"glGenerateMipmap"}).size(), c.generated ? 1u : 0u) << c.name;
        // The prefix stops at "GL_TEXTURE_M", which takes in both MIN_FILTER and MAG_FILTER and
        // leaves out the WRAP parameters checked next.
        Log filters = starting(first, "glTexParameteri GL_TEXTURE_2D GL_TEXTURE_M");
        EXPECT_EQ(filters, c.filters) << c.name;
        EXPECT_EQ(starting(first, "glTexParameteri GL_TEXTURE_2D GL_TEXTURE_WRAP"),
                  (Log{"glTexParameteri GL_TEXTURE_2D GL_TEXTURE_WRAP_S GL_CLAMP_TO_EDGE",
                       "glTexParameteri GL_TEXTURE_2D GL_TEXTURE_WRAP_T GL_REPEAT"}))
            << c.name;
        EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 1u) << c.name;
        // The same sampler again: no parameter, no bind (the unit holds the texture).
        const Log second = backEnd.draw(batch.get());
        // Texture parameters are kept by the GL texture object and the binding by its unit, so
        // setting either again for an unchanged sampler would be wasted calls.
        EXPECT_EQ(backEnd.mGL.lines({"glTexParameteri", "glBindTexture"}), Log{}) << c.name;
        EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 1u) << c.name;
    }
}

// A cube texture comes as one image with its six faces stacked, so the height must be six times
// the width: 32 x 192 gives six faces of 32 x 32. An image of 32 x 96 has room for three such
// squares and is refused.
TEST(OGLES2Textures, CubeFacesAreTheSixSquaresOfEachLevel)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool autoMipmap;
        // Expected glTexImage2D calls: six for the one level, or 0 when the image is refused.
        int images;
        bool generated;
    };
    const Case cases[] = {
        {"32 x 192", 32, 192, true, 6, true},
        // Mip levels need a power-of-two face.
        {"24 x 144", 24, 144, true, 6, false},
        {"faces not square", 32, 96, false, 0, false},
    };
    for (const Case& c : cases) {
        RecordedBackEnd backEnd;
        QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
        // Widened to size_t before multiplying, so the product is not computed in int. For 32 x
        // 192 at 4 bytes a pixel it is 24576 bytes.
        const std::string pixels(static_cast<size_t>(c.width) * c.height * 4, '\x40');
        bytes->copyData(pixels.data(), static_cast<unsigned>(pixels.size()));
        QxRefPtr<QxTextureCube> sky(new QxTextureCube(QxGraphicsTexture::eRGBA8888, bytes));
        sky->setLayout(QxGraphicsTexture::eRGBA8888, static_cast<int>(pixels.size()), c.width, c.height, 1);
        sky->setAutoMipmap(c.autoMipmap);
        testing::internal::CaptureStdout();
        backEnd.mRenderer.enable(sky.get(), 2);
        const std::string printed = testing::internal::GetCapturedStdout();
        const Log images = backEnd.mGL.lines({"glTexImage2D"});
        // Fatal on purpose: the loop below indexes images up to c.images, and a shorter log would
        // be read out of range.
        ASSERT_EQ(images.size(), static_cast<size_t>(c.images)) << c.name;
        // The order in which the faces lie in the image, the same as that of GL's consecutive cube
        // map targets. Each face must be uploaded as a square with the image's width as its side.
        const char* faces[] = {"POSITIVE_X", "NEGATIVE_X", "POSITIVE_Y", "NEGATIVE_Y", "POSITIVE_Z", "NEGATIVE_Z"};
        const std::string side = std::to_string(c.width);
        for (int f = 0; f < c.images; ++f)
            EXPECT_EQ(images[f], std::string("glTexImage2D GL_TEXTURE_CUBE_MAP_") + faces[f] + " 0 GL_RGBA " +
                                     side + " " + side + " GL_RGBA GL_UNSIGNED_BYTE")
                << c.name;
        EXPECT_EQ(backEnd.mGL.lines({"glGenerateMipmap"}).size(), c.generated ? 1u : 0u) << c.name;
        // Ties the two outcomes together: the warning is printed exactly when no face is uploaded,
        // so an accepted cube must not print it and a refused one must not be silent.
        EXPECT_EQ(c.images == 0, contains(printed, "is not six square faces")) << c.name << ": " << printed;
        // The unit is selected once in each case, the refused one included.
        EXPECT_EQ(backEnd.mGL.lines({"glActiveTexture"}), Log{"glActiveTexture GL_TEXTURE2"}) << c.name;
    }
}

// The render state keeps a record of which units hold a texture, and passes rely on it to skip
// binds. The record has to follow every unbind, failed pass and release, or a later pass would
// sample a unit that no longer holds its texture.
TEST(OGLES2Textures, UnitsRecordTheirTextureUntilItIsUnboundOrGone)
{
    RecordedBackEnd backEnd;
    QxOGLES2Renderer& renderer = backEnd.mRenderer;
    const QxRenderState* units = renderer.getRenderState();

    // Units 0 to 7 are the back end's.
    backEnd.mGL.clear();
    // Binding the null texture counts as bound in the record, although GL receives name 0.
    renderer.enableNullTexture(2);
    EXPECT_EQ(backEnd.mGL.mLog, (Log{"glActiveTexture GL_TEXTURE2", "glBindTexture GL_TEXTURE_2D 0"}));
    EXPECT_TRUE(units->isTextureUnitBound(2));
    renderer.enableNullTexture(7);
    EXPECT_TRUE(units->isTextureUnitBound(7));
    backEnd.mGL.clear();
    // One past the last unit: the request is dropped with neither a GL call nor a record, so 7 is
    // the highest unit that can be used.
    renderer.enableNullTexture(8);
    EXPECT_EQ(backEnd.mGL.mLog, Log{});
    EXPECT_FALSE(units->isTextureUnitBound(8));
    EXPECT_EQ(renderer.getTextureUnitCount(), 8);

    // A pass whose second texture has no pixels yet unbinds its units and is not drawn. The texture bound on
    // unit 0 before is bound there again, not taken as still there, so the other pass that samples it draws.
    QxRefPtr<QxTexture2D> ready = texture(QxGraphicsTexture::eRGBA8888, 2, 2);
    // Has a size but no pixel data, so it cannot be uploaded yet and the pass that samples it has
    // to wait.
    QxRefPtr<QxTexture2D> waiting(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 0));
    QxRefPtr<QxGeometry> shape =
        geometry(QxGeometry::eTriangles, vertices("P3fT02f", 3, QxGraphicsBuffer::eUsageStatic).get());
    QxRefPtr<QxRenderingTechnique> oneMap = technique("oneMap", {}, {"sFirst"});
    QxRefPtr<QxRenderingTechnique> twoMaps = technique("twoMaps", {}, {"sFirst", "sSecond"});
    // The two batches share one geometry and the texture on unit 0. They differ in the second
    // sampler, whose texture is not ready.
    QxRefPtr<QxRenderBatch> single = DrawTestSupport::batch(shape.get(), oneMap.get());
    QxRefPtr<QxRenderBatch> pair = DrawTestSupport::batch(shape.get(), twoMaps.get());
    pass(single.get())->getShaderParameters()->editSampler(0)->setTexture(ready.get());
    pass(pair.get())->getShaderParameters()->editSampler(0)->setTexture(ready.get());
    pass(pair.get())->getShaderParameters()->editSampler(1)->setTexture(waiting.get());
    // One frame holds the three items, because what is tested is the record carried from one item
    // to the next. backEnd.draw() would give each its own frame.
    renderer.startFrame(nullptr);
    backEnd.mGL.clear();
    renderer.renderItem(single.get());
    EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 1u);
    backEnd.mGL.clear();
    renderer.renderItem(pair.get());
    EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}), Log{});
    // Name 4 is the ready texture, made after the two shaders and the program. The last bind puts
    // it back on unit 0 after the unbinds, while unit 1 is left without a texture, as the next
    // check confirms.
    EXPECT_EQ(backEnd.mGL.lines({"glBindTexture"}),
              (Log{"glBindTexture GL_TEXTURE_2D 0", "glBindTexture GL_TEXTURE_2D 0",
                   "glBindTexture GL_TEXTURE_2D 0", "glBindTexture GL_TEXTURE_2D 4"}));
    EXPECT_FALSE(units->isTextureUnitBound(1));
    backEnd.mGL.clear();
    // The pass with one texture must still draw right after the one that was given up.
    renderer.renderItem(single.get());
    EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 1u);
    renderer.endFrame();

    // Released textures leave no record: the next frame makes and binds them again.
    renderer.releaseRenderObjects(false);
    backEnd.draw(single.get());
    // One texture is made, the ready one, as this pass does not sample the other.
    EXPECT_EQ(backEnd.mGL.lines({"glGenTextures"}).size(), 1u);
    EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 1u);
}

// Eight is the full number of units the back end reports, so this draws at the limit, with units 0
// to 7 all in use.
TEST(OGLES2Textures, APassSamplingEightUnitsIsDrawn)
{
    RecordedBackEnd backEnd;
    std::vector<std::string> names;
    // Sampler n is named "s" plus n, so the name tells which unit its uniform should be given.
    for (int unit = 0; unit < 8; ++unit)
        names.push_back("s" + std::to_string(unit));
    QxRefPtr<QxRenderingTechnique> many = technique("many", {}, names);
    QxRefPtr<QxRenderBatch> batch = DrawTestSupport::batch(
        geometry(QxGeometry::eTriangles, vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic).get()).get(),
        many.get());
    QxShaderParameters* parameters = pass(batch.get())->getShaderParameters();
    // Keeps a reference to each texture until the test ends, whatever the samplers themselves
    // hold.
    std::vector<QxRefPtr<QxTexture2D>> textures;
    for (int unit = 0; unit < 8; ++unit) {
        textures.push_back(texture(QxGraphicsTexture::eRGBA8888, 1, 1));
        parameters->editSampler(unit)->setTexture(textures.back().get());
    }
    backEnd.draw(batch.get());
    EXPECT_EQ(backEnd.mGL.lines({"glDrawArrays"}).size(), 1u);
    // Each sampler must have been given a location in the program; a negative value is GL's sign
    // for a uniform that was not found.
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(backEnd.mGL.uniformLocation("s" + std::to_string(unit)) >= 0, true);
    // A sampler uniform holds the number of its texture unit. They are written from the last index
    // to the first, so s7 is at the front with 7 and s0 at the back with 0.
    const Log samplerUnits = backEnd.mGL.lines({"glUniform1i"});
    EXPECT_EQ(samplerUnits.front(), "glUniform1i s7 7");
    EXPECT_EQ(samplerUnits.back(), "glUniform1i s0 0");
}

// A failed build must cost one attempt and one message, not one at each frame. The pass is then
// skipped without touching program, uniforms or attributes, and the shaders made on the way are
// still deleted.
TEST(OGLES2Programs, AProgramThatDoesNotBuildIsReportedAndNeverUsed)
{
    struct Case
    {
        const char* name;
        std::string vertex;
        bool compiles;
        bool links;
        // Shader and program objects made and deleted over two draws and the release, in order. A
        // second build attempt would show up here as further creations.
        Log made;
        const char* warning;
    };
    // One byte over the limit, so 262145 spaces: the shortest text that has to be refused.
    const std::string longText(QxOGLES2GraphicsProgram::mscMaxSourceSize + 1, ' ');
    // An empty vertex text makes no vertex shader and prints nothing, yet the fragment shader is
    // made and takes name 1. When compiling fails, the fragment shader is still made after the
    // vertex shader was deleted, but no program is. When linking fails, the program goes before
    // its two shaders. A text too long makes no GL object at all.
    const Case cases[] = {
        {"vertex text empty",
         "",
         true,
         true,
         {"glCreateShader GL_FRAGMENT_SHADER 1", "glDeleteShader 1"},
         nullptr},
        {"does not compile",
         "vertex",
         false,
         true,
         {"glCreateShader GL_VERTEX_SHADER 1", "glDeleteShader 1", "glCreateShader GL_FRAGMENT_SHADER 2",
          "glDeleteShader 2"},
         "The vertex shader does not compile: 0:3(1): error: syntax error"},
        {"does not link",
         "vertex",
         true,
         false,
         {"glCreateShader GL_VERTEX_SHADER 1", "glCreateShader GL_FRAGMENT_SHADER 2", "glCreateProgram 3",
          "glDeleteProgram 3", "glDeleteShader 1", "glDeleteShader 2"},
         "A program does not link: 0:3(1): error: syntax error"},
        {"too long", longText, true, true, {}, "a shader text is longer than 262144 bytes"},
    };
    for (const Case& c : cases) {
        // The uniform has a value so that a pass wrongly taken as usable would upload it and be
        // caught by the glUniform1f check below.
        QxRefPtr<QxRenderingTechnique> broken =
            technique("broken", {{"uScale", QxShaderValue::eCT_Float1, {2}}}, {}, c.vertex);
        // The pass's render states are still applied.
        broken->getPassStateSet(0)->editBlendState()->setEnabled(true);
        QxRefPtr<QxRenderBatch> batch = DrawTestSupport::batch(
            geometry(QxGeometry::eTriangles, vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic).get()).get(),
            broken.get());
        RecordedBackEnd backEnd;
        // Set before the first draw, because that is when the program is built.
        backEnd.mGL.mCompiles = c.compiles;
        backEnd.mGL.mLinks = c.links;
        testing::internal::CaptureStdout();
        // Copied, because the next draw starts the recorder's log afresh. The calls of the second
        // draw and of the release are appended to it further down.
        Log made = backEnd.draw(batch.get());
        EXPECT_EQ(backEnd.mGL.lines({"glEnable"}), Log{"glEnable GL_BLEND"}) << c.name;
        const Log again = backEnd.draw(batch.get());
        made.insert(made.end(), again.begin(), again.end());
        const std::string printed = testing::internal::GetCapturedStdout();
        // The second draw's calls are already in the collected log; without this they would be
        // added a second time along with those of the release.
        backEnd.mGL.clear();
        backEnd.mRenderer.releaseRenderObjects(false);
        made.insert(made.end(), backEnd.mGL.mLog.begin(), backEnd.mGL.mLog.end());
        // Made once, and everything made is deleted.
        Log objects;
        for (const std::string& line : made)
            if (line.rfind("glCreateShader", 0) == 0 || line.rfind("glDeleteShader", 0) == 0 ||
                line.rfind("glCreateProgram", 0) == 0 || line.rfind("glDeleteProgram", 0) == 0)
                objects.push_back(line);
        EXPECT_EQ(objects, c.made) << c.name;
        // The four calls that would show the broken program in use, looked for in both draws and
        // in the release.
        for (const char* never : {"glUseProgram", "glUniform1f", "glDrawArrays", "glVertexAttribPointer"})
            EXPECT_EQ(starting(made, never), Log{}) << c.name;
        if (c.warning) {
            EXPECT_TRUE(contains(printed, c.warning)) << c.name << ": " << printed;
            // The first and the last occurrence are the same, so two draws gave one message.
            EXPECT_EQ(printed.find(c.warning), printed.rfind(c.warning)) << c.name;
        } else {
            EXPECT_EQ(printed, "") << c.name;
        }
    }
}

// States have no fixed-function counterpart in OpenGL ES 2, so they reach the shader as uniforms
// found by name. The test follows one batch through a series of changes and expects each draw to
// write just the uniforms whose values differ from the last ones.
TEST(OGLES2StateSets, AlphaFogAndLightsReachTheUniformsOfTheirNamesWhenTheyChange)
{
    RecordedBackEnd backEnd;
    const QxShaderValue::Kind f1 = QxShaderValue::eCT_Float1;
    const QxShaderValue::Kind f4 = QxShaderValue::eCT_Float4;
    // The values here differ from those of the states wherever it matters: a fog density of 0.5
    // must become 0 because fog is off, and the nines in the lights show which ones a state has
    // replaced.
    QxRefPtr<QxRenderingTechnique> lit = technique("lit", {{"uAlphaTest", QxShaderValue::eCT_Int1, {}},
                                                           {"uAlphaRef", f1, {0}},
                                                           {"uFogStart", f1, {0}},
                                                           {"uFogEnd", f1, {1}},
                                                           {"uFogDensity", f1, {0.5f}},
                                                           {"uFogColor", f4, {0, 0, 0, 1}},
                                                           {"uNumLights", QxShaderValue::eCT_Int1, {}},
                                                           {"uLight[0].diffuse", f4, {9, 9, 9, 9}},
                                                           {"uLight[1].diffuse", f4, {9, 9, 9, 9}},
                                                           {"uLight[2].diffuse", f4, {9, 9, 9, 9}}});
    // The state set of the technique's pass. The pointers taken from it stay in use below, so each
    // step changes the very states that the batch draws with.
    QxStateSet* shared = lit->getPassStateSet(0);
    QxAlphaState* alpha = shared->editAlphaState();
    alpha->setEnabled(true);
    alpha->setReference(0.25f);
    QxFogState* fog = shared->editFogState();
    QxLightingState* lighting = shared->editLightingState();
    QxRefPtr<QxLightState> lights[2] = {new QxLightState(), new QxLightState()};
    lights[0]->setDiffuse(QxVec4f{1, 0, 0, 1});
    lights[1]->setDiffuse(QxVec4f{0, 1, 0, 1});
    // Two slots are filled, which is where the 2 in uNumLights comes from.
    lighting->setLight(0, lights[0].get());
    lighting->setLight(1, lights[1].get());
    QxRefPtr<QxRenderBatch> batch = DrawTestSupport::batch(
        geometry(QxGeometry::eTriangles, vertices("P3f", 3, QxGraphicsBuffer::eUsageStatic).get()).get(),
        lit.get());
    // Draws one frame and returns its uniform writes of these three kinds. Calling it has an
    // effect: it brings the uniforms up to date, so the next call reports only what changed since.
    auto uploads = [&] {
        backEnd.draw(batch.get());
        return backEnd.mGL.lines({"glUniform1i", "glUniform1f", "glUniform4fv"});
    };

    // Values from the last index to the first. Two lights: uLight[2] keeps the technique's value.
    EXPECT_EQ(uploads(),
              (Log{"glUniform4fv uLight[2].diffuse 9,9,9,9", "glUniform4fv uLight[1].diffuse 0,1,0,1",
                   "glUniform4fv uLight[0].diffuse 1,0,0,1", "glUniform1i uNumLights 2",
                   "glUniform4fv uFogColor 0,0,0,1", "glUniform1f uFogDensity 0", "glUniform1f uFogEnd 1",
                   "glUniform1f uFogStart 0", "glUniform1f uAlphaRef 0.25", "glUniform1i uAlphaTest 1"}));
    // Unchanged states write nothing.
    EXPECT_EQ(uploads(), Log{});

    // One change and the writes it should cause. Each step starts from the state left by the one
    // before, so their order is part of the test.
    struct Step
    {
        const char* name;
        std::function<void()> change;
        Log expected;
    };
    const Step steps[] = {
        {"alpha test off", [&] { alpha->setEnabled(false); }, {"glUniform1i uAlphaTest 0"}},
        {"fog on",
         [&] {
             // All five setters run before a single draw. The four fog uniforms then differ from
             // the 0, 1, 0 and black of the first draw, so all four are written.
             fog->setEnabled(true);
             fog->setStart(10);
             fog->setEnd(20);
             fog->setDensity(0.75f);
             fog->setColor(QxVec4f{1, 1, 1, 1});
         },
         {"glUniform4fv uFogColor 1,1,1,1", "glUniform1f uFogDensity 0.75", "glUniform1f uFogEnd 20",
          "glUniform1f uFogStart 10"}},
        // Fog off: only the density goes to 0, the rest stays as it was.
        {"fog off", [&] { fog->setEnabled(false); }, {"glUniform1f uFogDensity 0"}},
        {"light changed",
         [&] {
             // The other light and the light count stay as they were, so a single uniform is
             // written, with the new colour.
             lights[1]->setDiffuse(QxVec4f{0, 0, 1, 1});
             lights[1]->updateShaderValues();
         },
         {"glUniform4fv uLight[1].diffuse 0,0,1,1"}},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(uploads(), step.expected) << step.name;
    }
    // The draw has taken the light's new values and cleared its changed mark; if the mark stayed,
    // the light would keep counting as changed.
    EXPECT_FALSE(lights[1]->areValuesChanged());
}

// Releasing goes both ways: with a live context every GL name must be given back, while after a
// lost one the names are already void and no delete may be issued. In both cases the engine's
// objects must forget their realisation so that the next frame can build it again.
TEST(OGLES2BackEndObjects, DeletedObjectsFreeTheirGLObjectsUnlessTheContextIsGone)
{
    for (const bool contextLost : {false, true}) {
        RecordedBackEnd backEnd;
        QxRefPtr<QxRenderingTechnique> sampled = technique("sampled", {}, {"sDiffuse"});
        QxRefPtr<QxRenderBatch> batch = DrawTestSupport::batch(
            geometry(QxGeometry::eTriangles, vertices("P3fT02f", 3, QxGraphicsBuffer::eUsageStatic).get(),
                     indices(2, {0, 1, 2}, QxGraphicsBuffer::eUsageStatic).get())
                .get(),
            sampled.get());
        QxRefPtr<QxTexture2D> picture = texture(QxGraphicsTexture::eRGBA8888, 2, 2);
        pass(batch.get())->getShaderParameters()->editSampler(0)->setTexture(picture.get());
        backEnd.draw(batch.get());
        // Fatal, since the checks below need everything realised; this draw is what creates the
        // objects they look at.
        ASSERT_EQ(backEnd.mGL.lines({"glDrawElements"}).size(), 1u);

        // The base's operations do nothing on any kind.
        backEnd.mGL.clear();
        // One object of each kind that the draw made: for the geometry, the texture, the pass and
        // the program. They are called through their common base.
        for (QxGraphicsObject* object :
             {batch->getRealised(), picture->getRealisation(), pass(batch.get())->getRealised(),
              pass(batch.get())->getProgram()->getRealised()}) {
            ASSERT_NE(object, nullptr);
            object->releaseStagingResources();
            object->invalidate();
            object->cleanup();
        }
        EXPECT_EQ(backEnd.mGL.mLog, Log{});

        // Releases everything at once. The flag decides whether GL is told about it.
        backEnd.mRenderer.releaseRenderObjects(contextLost);
        // The names follow the order of creation: shaders 1 and 2, program 3, texture 4, buffers 5
        // and 6. Deletion goes buffers, texture, program, and then the shaders.
        const Log deleted =
            backEnd.mGL.lines({"glDeleteBuffers", "glDeleteTextures", "glDeleteProgram", "glDeleteShader"});
        if (contextLost)
            EXPECT_EQ(deleted, Log{});
        else
            EXPECT_EQ(deleted, (Log{"glDeleteBuffers 1 5", "glDeleteBuffers 1 6", "glDeleteTextures 1 4",
                                    "glDeleteProgram 3", "glDeleteShader 1", "glDeleteShader 2"}));
        // Checked for both values of the flag. A pointer kept after the release would make the
        // next draw use a realisation that is gone.
        EXPECT_EQ(batch->getRealised(), nullptr);
        EXPECT_EQ(picture->getRealisation(), nullptr);
        // Realised again by the next frame.
        backEnd.draw(batch.get());
        EXPECT_EQ(backEnd.mGL.lines({"glDrawElements"}).size(), 1u) << contextLost;
    }
}
