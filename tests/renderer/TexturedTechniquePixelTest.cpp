// Textured techniques whose texture coordinates are not the vertex's as given, drawn by both back ends with the
// same quad and texture (OpenGL ES 2 on Mesa through a headless EGL context, Vulkan on lavapipe offscreen with
// the validation layer: support/BackEndSurface.h): the Vulkan picture must be the OpenGL ES 2 one. The auto-
// textured technique takes its coordinates from the world position through the diffuse matrix and reads no
// vertex colour; the repeating one scales the vertex's coordinates past 1 and repeats the texture. A textured
// technique multiplies by the vertex colour only while its "uHasColor" is set.
//
// Tolerance as in the other pixel tests of both back ends: a channel may be off by 2 of 255 (filtering rounds),
// and 0.4 % of the pixels may differ more. Coordinates taken from the vertex instead of the world position, or
// a texture clamped instead of repeated, change most of the quad.
#include "support/BackEndSurface.h"
#include "support/ImageCompare.h"

#include "renderer/DrawTestSupport.h"

#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "camera/QxCamera2.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace texturedtechniques {

constexpr int scSize = 128;
constexpr int scThreshold = 2;
constexpr double scFraction = 0.004;

// A square from 16 to 112 (scene units, one a pixel) with texture coordinates 0 to 1, as a fan; of format
// "P3fT02f", or "P3fT02fC4b" with an orange vertex colour.
QxRefPtr<QxGeometry> square(const std::string& formatText)
{
    const float corners[4][5] = {{16, 16, 0, 0, 0}, {112, 16, 0, 1, 0}, {112, 112, 0, 1, 1}, {16, 112, 0, 0, 1}};
    const uint8_t orange[4] = {255, 128, 0, 255};
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(formatText));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    for (int i = 0; i < 4; ++i) {
        uint8_t* vertex = vertices->getData()->getData() + i * format->getStride();
        std::memcpy(vertex, corners[i], sizeof corners[i]);
        if (format->getStride() > int(sizeof corners[i]))
            std::memcpy(vertex + sizeof corners[i], orange, sizeof orange);
    }
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangleFan, vertices.get(), nullptr));
}

struct Case
{
    const char* mTechnique;
    // The auto-textured technique reads no vertex colour on either back end.
    const char* mFormat;
    const float* mDiffuseMatrix;
    // The value of "uHasColor"; -1 leaves it as the technique declares it.
    int mHasColor = -1;
};

// One frame of each case's quad on the back end, read back; none when the back end cannot draw.
std::vector<platform::Image> drawQuads(BackEnd backEnd, const std::vector<Case>& cases)
{
    BackEndSurface surface;
    if (!surface.create(backEnd, scSize, scSize)) {
        ADD_FAILURE() << "no surface to draw on";
        return {};
    }
    std::unique_ptr<QxRenderer> renderer = surface.makeRenderer();
    if (const ::testing::AssertionResult drawing = surface.drawsWith(renderer.get()); !drawing) {
        ADD_FAILURE() << drawing.message();
        return {};
    }
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxShaderConstantTable constants;
    constants.registerEngineConstants();
    QxRenderingTechniqueLibrary library;
    EXPECT_TRUE(library.loadFile(surface.techniqueFile(), &access, nullptr, &constants));
    // x and y from 0 to 128 across the surface, the view along -z from the origin.
    QxCamera2 camera(false);
    camera.setFrustum(-10.0f, 10.0f, 0.0f, float(scSize), 0.0f, float(scSize));
    const float clear[4] = {0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f};
    renderer->setClearColor(clear);
    std::vector<platform::Image> pictures;
    for (const Case& c : cases) {
        QxRefPtr<QxRenderingTechniqueInstance> instance(library.createInstance(c.mTechnique));
        if (!instance) {
            ADD_FAILURE() << "no technique " << c.mTechnique;
            break;
        }
        QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
        QxRefPtr<QxTexture2D> texture = DrawTestSupport::checkerTexture();
        parameters->editSampler(0)->setTexture(texture.get());
        parameters->editValue(parameters->getValueIndex("uDiffuseMatrix"))->setFloats(c.mDiffuseMatrix, 16);
        if (c.mHasColor >= 0) {
            QxShaderValue* hasColor = parameters->editValue(parameters->getValueIndex("uHasColor"));
            if (!hasColor) {
                ADD_FAILURE() << c.mTechnique << " declares no uHasColor";
                break;
            }
            const int32_t value = c.mHasColor;
            std::memcpy(hasColor->getData(), &value, sizeof value);
        }
        QxRefPtr<QxGeometry> quad = square(c.mFormat);
        QxRefPtr<QxVisual> visual = DrawTestSupport::visual(
            c.mTechnique, {QxRefPtr<QxRenderBatch>(new QxRenderBatch(quad.get(), instance.get()))});
        QxTransformUpdateVisitor::updateWorldTransform(*visual);
        // Twice: the texture is uploaded by the first frame.
        for (int frame = 0; frame < 2; ++frame) {
            surface.bind();
            constants.refresh(&camera);
            renderer->startFrame(&camera);
            renderer->setViewport(0, 0, scSize, scSize);
            renderer->clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth);
            renderer->renderList(visual.get());
            renderer->endFrame();
        }
        pictures.push_back(surface.finish(*renderer));
    }
    renderer->releaseRenderObjects(false);
    return pictures;
}

TEST(TexturedTechniquePixels, VulkanDrawsWhatOpenGLES2Draws)
{
    REQUIRE_BACK_END(BackEnd::eGLES2);
    REQUIRE_BACK_END(BackEnd::eVulkan);
    // World units 16 to 112 become texture coordinates 0.5 to 3.5: the checker repeats three times.
    const float worldToTexture[16] = {1 / 32.0f, 0, 0, 0, 0, 1 / 32.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Vertex coordinates 0 to 1 become 0 to 3.
    const float timesThree[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<Case> cases = {{"sceneAutoTextured", "P3fT02fC4b", worldToTexture},
                                     {"sceneTexturedRepeatWithTransform", "P3fT02f", timesThree},
                                     {"sceneTexturedWithTransform", "P3fT02fC4b", identity, 0},
                                     {"sceneTexturedWithTransform", "P3fT02fC4b", identity, 1}};
    const std::vector<platform::Image> gles2 = drawQuads(BackEnd::eGLES2, cases);
    const std::vector<platform::Image> vulkan = drawQuads(BackEnd::eVulkan, cases);
    ASSERT_EQ(gles2.size(), cases.size());
    ASSERT_EQ(vulkan.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name =
            std::string(cases[i].mTechnique) +
            (cases[i].mHasColor < 0 ? "" : "-has-color-" + std::to_string(cases[i].mHasColor));
        SCOPED_TRACE(name);
        ASSERT_FALSE(gles2[i].mPixels.empty());
        EXPECT_TRUE(matchesPicture(vulkan[i], gles2[i], scThreshold, scFraction,
                                   "textured-technique-" + name + "-vulkan", false));
    }
    // The vertex colour shows only while asked for.
    EXPECT_NE(gles2[2].mPixels, gles2[3].mPixels);
}

} // namespace texturedtechniques
