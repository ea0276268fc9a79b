/*
 * Checks that render batches share and own the right things when a model is copied, released by
 * its renderer or archived. The first two tests work on live objects, built with the
 * DrawTestSupport helpers and watched through a recording renderer's log. The archive tests write
 * a model with an EngineArchive, read it back and inspect the resulting batches. They first load
 * the same techniques into each archive's library, because a batch read without a technique has
 * one picked from there.
 */
#include "support/EngineArchive.h"

#include "renderer/DrawTestSupport.h"

#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxMaterialState.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace DrawTestSupport;

// The source model has three slots: a batch with a technique, a null, and a batch without a
// technique. The copy has to keep all three at their indices, so the null stays at 1 and the batch
// without a technique at 2. Geometry is compared by pointer to show it is shared, while the
// technique instance has to be a new object made from the same technique.
TEST(RenderBatch, CopiesShareTheGeometryAndGetTechniqueInstancesOfTheirOwn)
{
    QxRefPtr<QxRenderingTechnique> made = technique("t", {{1}, {}});
    QxRefPtr<QxGeometry> geometry = triangle();
    QxRefPtr<QxRenderBatch> source = batch(geometry.get(), made.get());
    // Set before the copy is taken, so that the empty descriptor map found on the copy shows
    // descriptors are not carried over.
    source->setTextureDescriptor("diffuse", new QxTextureDescriptor());
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(source.get());
    model->addRenderBatch(nullptr);
    model->addRenderBatch(batch(geometry.get(), nullptr).get());

    QxRefPtr<QxModel> copy(new QxModel(*model));
    ASSERT_EQ(copy->getRenderBatches().size(), 3u);
    const QxRenderBatch* copied = copy->getRenderBatches()[0].get();
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, source.get());
    EXPECT_EQ(copied->getGeometry(), geometry.get());
    EXPECT_TRUE(copied->getTextureDescriptors().empty());
    ASSERT_TRUE(copied->getTechnique());
    EXPECT_NE(copied->getTechnique(), source->getTechnique());
    EXPECT_EQ(copied->getTechnique()->getTechnique(), made.get());
    ASSERT_EQ(copied->getTechnique()->getNbPasses(), 2);
    // Each pass of the copied instance has the source instance's matching pass as its parent, not
    // the technique's pass. What the copy does not set itself can therefore still come from the
    // source's pass.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(copied->getTechnique()->getPassStateSet(pass)->getParent(),
                  source->getTechnique()->getPassStateSet(pass));
    EXPECT_EQ(copy->getRenderBatches()[1], nullptr);
    ASSERT_TRUE(copy->getRenderBatches()[2]);
    EXPECT_EQ(copy->getRenderBatches()[2]->getTechnique(), nullptr);

    // A sampler edited on the copy leaves the source's alone.
    QxRefPtr<QxTexture2D> texture = QxTexture2D::createColorTexture(1, 1, 1, 1);
    // editSampler gives the copy's pass a sampler to change. If it handed back the parent's
    // sampler instead, the texture would also show up in the source, which the next check rules
    // out.
    copied->getTechnique()->getPassStateSet(0)->getShaderParameters()->editSampler(0)->setTexture(texture.get());
    EXPECT_EQ(source->getTechnique()->getPassStateSet(0)->getShaderParameters()->getSampler(0)->getTexture(),
              nullptr);

    // A copied visual draws its own batches, starting at z-index 0.
    QxRefPtr<QxVisual> shelf(new QxVisual(model.get()));
    // Any value but 0 would do: it makes a z-index carried over by clone() distinguishable from
    // the 0 expected below.
    shelf->setZIndex(4);
    QxRefPtr<QxSpatial> clone(shelf->clone());
    QxVisual* twin = clone->asVisual();
    ASSERT_TRUE(twin && twin->getModel());
    EXPECT_NE(twin->getModel(), model.get());
    EXPECT_NE(twin->getModel()->getRenderBatches()[0], source);
    EXPECT_EQ(twin->getModel()->getRenderBatches()[0]->getGeometry(), geometry.get());
    EXPECT_EQ(twin->getZIndex(), 0);
}

TEST(RenderBatch, ARealisedBatchDropsItsBackEndObjectWhenItDies)
{
    QxRecordingRenderer renderer;
    QxRefPtr<QxRenderBatch> drawn = batch(triangle().get(), nullptr);
    QxRefPtr<QxRenderBatch> copy(new QxRenderBatch(*drawn));
    // The log refers to objects by the names given here, so the batch needs its name before the
    // "delete" line is looked up.
    renderer.name(drawn.get(), "b");
    renderer.enable(drawn.get());
    EXPECT_TRUE(renderer.isRegistered(drawn.get()));
    // A copy is not realised with its source.
    EXPECT_EQ(copy->getRealised(), nullptr);
    // Kept only as a key for isRegistered. The batch is gone by the time it is used, so it must
    // not be dereferenced.
    const QxRenderBatch* gone = drawn.get();
    // Empties the log so that the delete line can only come from the release that follows. That
    // release destroys the batch only because this was the last counted reference; enabling it did
    // not add one.
    renderer.clear();
    drawn = nullptr;
    EXPECT_EQ(renderer.lines({"delete"}), QxRecordingRenderer::Log{"delete RenderBatch b"});
    EXPECT_FALSE(renderer.isRegistered(gone));
}

namespace {

// The built-in null techniques, as the null renderer's viewer reads them, and one technique with the maps a
// model's batch may name.
void loadTechniques(QxRenderingTechniqueLibrary& library)
{
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxShaderConstantTable constants;
    constants.registerEngineConstants();
    // ASSERT_TRUE returns from this function only, which is why it has to be void. After a failure
    // the calling test goes on, with whatever the library holds by then.
    ASSERT_TRUE(library.loadFile("internal://techniques.null.xml", &access, nullptr, &constants));
    // Three samplers have a matching uHas flag, all starting at 0. sDetail has none, so a map
    // bound to it must leave the three flags off.
    const QxXmlDocument maps(R"(<techniques><technique name="modelMaps"><pass>
        <constant name="uUniformColor" type="eCT_Float4" value="1.0,1.0,1.0,1.0"/>
        <constant name="uHasDiffuseMap" type="eCT_Int1" value="0"/>
        <constant name="uHasNormalMap" type="eCT_Int1" value="0"/>
        <constant name="uHasEnvMap" type="eCT_Int1" value="0"/>
        <sampler name="sDiffuse" filter="eSF_Linear"/>
        <sampler name="sNormal" filter="eSF_Linear"/>
        <sampler name="sEnv" type="eST_Cube" filter="eSF_Linear"/>
        <sampler name="sDetail" filter="eSF_Linear"/>
        </pass></technique></techniques>)");
    ASSERT_TRUE(library.readTechniques(maps, &access, nullptr, &constants));
}

// Builds one unindexed triangle in the given vertex format. The vertex data is zeroed because only
// the format matters to these tests, and the buffer would otherwise be written to the archive with
// undefined contents.
QxRefPtr<QxGeometry> geometryOf(const char* format)
{
    QxRefPtr<QxVertexFormat> vertexFormat(QxVertexFormat::fromString(format));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(vertexFormat.get(), 3, QxGraphicsBuffer::eUsageStatic));
    std::memset(vertices->getData()->getData(), 0, vertices->getData()->getSize());
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));
}

// One texture descriptor to archive. The single wrap value is applied to S, T and R alike.
struct DescriptorSpec
{
    std::string name;
    std::string file;
    int wrap;
    int filter;
};

// What a sampler should hold after reading. clamp is expected on all three axes and may differ
// from the wrap that was archived.
struct SamplerSpec
{
    std::string name;
    std::string file;
    int clamp;
    int filter;
};

// Gives null when there are no parameters or no such value, so callers need to check the result
// before indexing it.
const float* valueOf(const QxShaderParameters* parameters, const char* name)
{
    const QxShaderValue* value = parameters ? parameters->getValue(parameters->getValueIndex(name)) : nullptr;
    return value ? value->getFloats() : nullptr;
}

} // namespace

// A batch archived without a technique gets one chosen by its vertex format and its texture descriptors,
// with the descriptors' textures in its samplers; one archived with its technique gets that technique, its
// archived states and flags for the maps it names.
TEST(RenderBatchArchive, TheTechniqueIsChosenByTheVertexFormatAndTheDescriptors)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const QxVec4f defaultDiffuse = QxMaterialState().getDiffuse();
    struct Case
    {
        const char* what;
        int level; // 0 writes version 1, 2 writes version 2
        const char* format;
        std::vector<DescriptorSpec> descriptors;
        const char* archivedTechnique; // null: archived without
        // Null stands for the first technique in the reader's library, the fallback when the
        // archived name is not found.
        const char* expected;
        // Left empty, the colour is not checked at all. By contrast, a flag missing from flagsOn
        // is checked to be 0 wherever the technique declares it.
        std::optional<std::vector<float>> uniformColor = std::nullopt;
        std::vector<SamplerSpec> samplers = {};
        std::vector<std::string> flagsOn = {};
    };
    const std::vector<float> greyColor(grey, grey + 4);
    const std::vector<float> materialColor(defaultDiffuse.data(), defaultDiffuse.data() + 4);
    // In the formats, P3f is positions, C4b colours, and T02f or T12f texture coordinates of set 0
    // or 1. A diffuse map counts only with set 0: P3fT02f gives the textured technique, while
    // P3fT12f with the same map falls back to the uniform colour and P3fC4b to the vertex colours.
    // In the modelMaps case, "diffuse" and "env" reach sDiffuse and sEnv, while "sNormal" already
    // is a sampler name. The cube sampler sEnv ends with clamp 1 although wrap 2 was archived; the
    // 2D samplers keep theirs.
    const Case cases[] = {
        {"texture coordinates and a diffuse map",
         0,
         "P3fT02f",
         {{"diffuse", "wall.png", 2, 3}},
         nullptr,
         "sceneTexturedWithTransformWithLight",
         std::nullopt,
         {{"sDiffuse", "wall.png", 2, 3}}},
        {"texture coordinates and colours, no map", 0, "P3fC4bT02f", {}, nullptr, "sceneColoredWithTransform"},
        {"a map but coordinates of set 1 only",
         0,
         "P3fT12f",
         {{"diffuse", "wall.png", 2, 3}},
         nullptr,
         "sceneUniformColorWithTransform",
         greyColor},
        {"colours and a map without coordinates",
         0,
         "P3fC4b",
         {{"diffuse", "wall.png", 2, 3}},
         nullptr,
         "sceneColoredWithTransform"},
        {"positions only", 0, "P3f", {}, nullptr, "sceneUniformColorWithTransform", greyColor},
        {"version 2 without technique",
         2,
         "P3fT02f",
         {{"diffuse", "wall.png", 1, 6}},
         nullptr,
         "sceneTexturedWithTransformWithLight",
         std::nullopt,
         {{"sDiffuse", "wall.png", 1, 6}}},
        {"version 2 with its technique and maps",
         2,
         "P3fT02f",
         {{"diffuse", "wall.png", 2, 1}, {"env", "sky.png", 2, 2}, {"sNormal", "bumps.png", 0, 4}},
         "modelMaps",
         "modelMaps",
         materialColor,
         {{"sDiffuse", "wall.png", 2, 1}, {"sEnv", "sky.png", 1, 2}, {"sNormal", "bumps.png", 0, 4}},
         {"uHasDiffuseMap", "uHasEnvMap", "uHasNormalMap"}},
        {"version 2 with a map named as its sampler",
         2,
         "P3f",
         {{"sDetail", "grain.png", 2, 5}},
         "modelMaps",
         "modelMaps",
         materialColor,
         {{"sDetail", "grain.png", 2, 5}}},
        {"version 2 with a technique the library lacks", 2, "P3f", {}, "gone", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineArchive archive(c.level);
        loadTechniques(archive.mTechniques);
        QxRefPtr<QxGeometry> geometry = geometryOf(c.format);
        QxRefPtr<QxRenderingTechniqueInstance> instance;
        if (c.archivedTechnique) {
            // A technique the reader's library lacks was in the writer's.
            QxRenderingTechnique* archived = archive.mTechniques.find(c.archivedTechnique);
            if (!archived) {
                // Added to the writer's library only. The reader below loads its own library
                // without "gone", so the name in the archive finds nothing there.
                archived = archive.mTechniques.getOrCreateTechnique(c.archivedTechnique);
                archived->setPassStateSet(0, new QxStateSet());
            }
            instance = archived->createInstance();
        }
        QxRefPtr<QxRenderBatch> written(new QxRenderBatch(geometry.get(), instance.get()));
        for (const DescriptorSpec& d : c.descriptors) {
            QxRefPtr<QxTextureDescriptor> descriptor(new QxTextureDescriptor());
            descriptor->setSaveMode(QxTextureDescriptor::eSaveFileName);
            descriptor->setFileName(d.file);
            descriptor->setWrapS(d.wrap);
            descriptor->setWrapT(d.wrap);
            descriptor->setWrapR(d.wrap);
            descriptor->setFilter(d.filter);
            written->setTextureDescriptor(d.name, descriptor.get());
        }
        QxRefPtr<QxModel> model(new QxModel());
        model->addRenderBatch(written.get());
        const std::string bytes = archive.writeBinary(model.get());
        ASSERT_FALSE(bytes.empty());

        // A separate archive with its own library, so nothing the writer added or changed in its
        // techniques can help the reading.
        EngineArchive reader(c.level);
        loadTechniques(reader.mTechniques);
        QxRefPtr<QxObject> read = reader.readBinary(bytes);
        ASSERT_TRUE(read);
        // The cast relies on the archive's root being the QxModel written above. The reference
        // points into that model, so read has to stay alive while the batches are used.
        const auto& batches = static_cast<QxModel*>(read.get())->getRenderBatches();
        ASSERT_EQ(batches.size(), 1u);
        const QxRenderBatch* batchRead = batches[0].get();
        ASSERT_TRUE(batchRead && batchRead->getTechnique());
        const QxRenderingTechnique* chosen = batchRead->getTechnique()->getTechnique();
        const std::string expected = c.expected ? c.expected : reader.mTechniques.getTechnique(0)->getName();
        EXPECT_EQ(chosen->getName(), expected);
        const QxStateSet* pass = batchRead->getTechnique()->getPassStateSet(0);
        const QxShaderParameters* parameters = pass->getShaderParameters();

        if (c.uniformColor) {
            const float* color = valueOf(parameters, "uUniformColor");
            ASSERT_TRUE(color);
            // The check after this one compares only the first component, so the technique's own
            // red has to differ from the expected one.
            EXPECT_EQ(std::vector<float>(color, color + 4), *c.uniformColor);
            // The pass's own value: the technique keeps its colour.
            EXPECT_NE(valueOf(chosen->getPassStateSet(0)->getShaderParameters(), "uUniformColor")[0],
                      (*c.uniformColor)[0]);
        }
        for (const SamplerSpec& s : c.samplers) {
            SCOPED_TRACE(s.name);
            const int unit = parameters->getSamplerIndex(s.name);
            // Asks for the pass's own sampler rather than an inherited one: the texture belongs to
            // this batch. The technique's sampler at the same unit must still be without a
            // texture, or other batches using the technique would show it.
            const QxTextureSampler* sampler = parameters->getOwnSampler(unit);
            ASSERT_TRUE(sampler);
            ASSERT_TRUE(sampler->getTexture());
            EXPECT_EQ(sampler->getTexture()->getFileName(), s.file);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(sampler->getClamp(axis), s.clamp);
            EXPECT_EQ(sampler->getFilter(), s.filter);
            EXPECT_EQ(chosen->getPassStateSet(0)->getShaderParameters()->getSampler(unit)->getTexture(), nullptr);
        }
        for (const char* flag : {"uHasDiffuseMap", "uHasNormalMap", "uHasEnvMap"}) {
            const int index = parameters->getValueIndex(flag);
            // The built-in techniques need not declare these flags, and a negative index means the
            // value is absent.
            if (index < 0)
                continue;
            // The value is an eCT_Int1, so its bytes are copied into an integer instead of being
            // read as floats.
            int32_t on = 0;
            std::memcpy(&on, parameters->getValue(index)->getData(), sizeof on);
            const bool expectedOn = std::find(c.flagsOn.begin(), c.flagsOn.end(), flag) != c.flagsOn.end();
            EXPECT_EQ(on, expectedOn ? 1 : 0) << flag;
        }
        if (c.archivedTechnique) {
            // The archived states, completed with defaults, are the pass's own.
            ASSERT_TRUE(pass->hasOwnMaterialState() && pass->hasOwnBlendState() && pass->hasOwnAlphaState());
            // The writer set none of these states, so the values read back have to be the
            // defaults: the default diffuse colour, with blending and alpha test off.
            EXPECT_EQ(pass->getMaterialState()->getDiffuse(), defaultDiffuse);
            EXPECT_FALSE(pass->getBlendState()->isEnabled());
            EXPECT_FALSE(pass->getAlphaState()->isEnabled());
        }
    }
}

// A mesh that failed to decode leaves a geometry without buffers; the batch over it must not be read as a
// drawable batch, and the rest of the model still reads.
TEST(RenderBatchArchive, ABatchWithoutVerticesFailsToReadAndLeavesAnEmptySlot)
{
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        EngineArchive archive(level);
        loadTechniques(archive.mTechniques);
        QxRefPtr<QxModel> model(new QxModel());
        // The three slots are a geometry without buffers, no geometry at all, and a drawable
        // triangle. The good batch comes last to show that the failures before it neither stop the
        // reading nor shift its index.
        model->addRenderBatch(new QxRenderBatch(new QxGeometry()));
        model->addRenderBatch(new QxRenderBatch());
        model->addRenderBatch(new QxRenderBatch(geometryOf("P3f").get()));
        for (const std::string& bytes : {archive.writeBinary(model.get()), archive.writeXml(model.get())}) {
            ASSERT_FALSE(bytes.empty());
            // The first byte tells the two encodings apart: XML text starts with '<', and anything
            // else goes to the binary reader.
            QxRefPtr<QxObject> read = bytes[0] == '<' ? archive.readXml(bytes) : archive.readBinary(bytes);
            ASSERT_TRUE(read);
            const auto& batches = static_cast<QxModel*>(read.get())->getRenderBatches();
            ASSERT_EQ(batches.size(), 3u);
            EXPECT_EQ(batches[0], nullptr);
            EXPECT_EQ(batches[1], nullptr);
            ASSERT_TRUE(batches[2]);
            EXPECT_EQ(batches[2]->getTechnique()->getTechnique()->getName(), "sceneUniformColorWithTransform");

            // Drawing the model skips the empty slots.
            QxRecordingRenderer renderer;
            QxRefPtr<QxVisual> shown(new QxVisual(static_cast<QxModel*>(read.get())));
            renderer.renderList(shown.get());
            // Of three slots two are empty, so exactly one geometry is drawn.
            EXPECT_EQ(renderer.lines({"drawGeometry"}).size(), 1u);
        }
    }
}
