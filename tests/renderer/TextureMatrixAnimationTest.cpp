/*
 * Runs a texture matrix animation at a frozen clock time and compares the matrix it writes with
 * one worked out by hand. The clock is replaced for each test, a model with two render batches is
 * built, and the animation's update callback is called directly with a visitor that records
 * whether something changed. Each batch draws through its own instance of a technique, so the test
 * can tell a write to the instance from a write to the shared technique.
 */
#include "clock/QxClock.h"
#include "objects/QxTextureMatrixAnimation.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A one-pass technique whose parameters hold `valueName` as an identity 4x4 matrix.
QxRefPtr<QxRenderingTechnique> techniqueWith(const char* valueName)
{
    QxRefPtr<QxRenderingTechnique> technique = new QxRenderingTechnique(1, "textured");
    QxRefPtr<QxStateSet> pass = new QxStateSet();
    pass->setShaderParameters(new QxShaderParameters(0, 1));
    QxRefPtr<QxShaderValue> matrix = new QxShaderValue(QxShaderValue::eCT_Float4x4);
    // Starting from identity makes an untouched matrix recognisable later.
    matrix->setFloats(QxMatrix4f().data(), 16);
    pass->getShaderParameters()->setValue(0, valueName, matrix.get());
    technique->setPassStateSet(0, pass.get());
    return technique;
}

// Reads through the batch's technique instance and not through the technique it was made from.
// Index 0 is where techniqueWith put the matrix.
QxMatrix4f diffuseMatrixOf(const QxRenderBatch& batch)
{
    const QxShaderParameters* parameters = batch.getTechnique()->getPassStateSet(0)->getShaderParameters();
    return QxMatrix4f(parameters->getValue(0)->getFloats());
}

// Compares with a small tolerance, since the sine and the products are rounded in float.
void expectNear(const QxMatrix4f& actual, const QxMatrix4f& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.data()[i], expected.data()[i], 1e-5f) << "element " << i;
}

class WallClock : public ::testing::Test
{
protected:
    // 100.25 s into the clock's 1000-second window: 0.25 s into a 4-second cycle, phase 1/16.
    void SetUp() override
    {
        // The second number counts microseconds, so this is 100.25 s. Whole 4-second cycles use up
        // 100 s, and 0.25 / 4 gives the phase 1/16.
        QxClock::setSource([] { return QxClock::Time{100, 250000}; });
    }
    // The source is shared by the whole process; left in place, it would keep the time frozen for
    // tests that run later.
    void TearDown() override { QxClock::setSource(nullptr); }
};

} // namespace

TEST_F(WallClock, TextureMatrixAnimationWritesEachBatchsFirstPass)
{
    // The sine of a sixteenth of a turn, about 0.383. The pulse therefore scales x by about 1.383,
    // and the swing of 0.5 moves y by about 0.191.
    const float w = std::sin(2.0f * std::numbers::pi_v<float> / 16.0f);
    const QxMatrix4f base = QxMatrix4f::scale(2, 2, 1);
    struct Case
    {
        const char* what;
        QxRefPtr<QxTextureMatrixAnimation> animation;
        QxMatrix4f expected;
    };
    // The scroll moves against its direction, by -1/16 at this phase. In the swing the order of
    // the product matters: with the factors exchanged, the base's scale of 2 would act on the
    // offset differently.
    const Case cases[] = {
        {"scroll along y: x and z have no period", new QxTextureMatrixAnimation(1, 4.0, QxVec3f(0, 1, 0)),
         QxMatrix4f::translation(0, -1.0f / 16.0f, 0)},
        {"pulsing scale", new QxTextureMatrixAnimation(2, 4.0, QxVec3f(1, 0, 0)), QxMatrix4f::scale(1 + w, 1, 1)},
        {"swing after the base", new QxTextureMatrixAnimation(3, 4.0, QxVec3f(0, 0.5f, 0), base),
         QxMatrix4f::translation(0, 0.5f * w, 0) * base},
        {"unknown mode: the base alone", new QxTextureMatrixAnimation(7, 4.0, QxVec3f(1, 1, 1), base), base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New techniques for each case, so that no matrix written by an earlier case is left over.
        QxRefPtr<QxRenderingTechnique> textured = techniqueWith("uDiffuseMatrix");
        QxRefPtr<QxRenderingTechnique> plain = techniqueWith("uColorMatrix");
        QxRefPtr<QxModel> model = new QxModel();
        for (QxRenderingTechnique* technique : {textured.get(), plain.get()}) {
            QxRefPtr<QxRenderBatch> batch = new QxRenderBatch();
            // The temporary reference ends with this statement; from then on the batch keeps the
            // instance alive.
            batch->setTechnique(QxRefPtr<QxRenderingTechniqueInstance>(technique->createInstance()).get());
            model->getRenderBatches().push_back(batch);
        }
        QxRefPtr<QxVisual> visual = new QxVisual(model.get());
        QxSpatialTagMap tags;
        QxUpdateVisitor visitor(tags, nullptr);

        c.animation->notifyUpdate(QxSpatial::eUpdateCallback, visual.get(), &visitor);
        EXPECT_TRUE(visitor.hasChanged());
        expectNear(diffuseMatrixOf(*model->getRenderBatches()[0]), c.expected);
        // The technique and the batch without the uniform keep their identity.
        expectNear(QxMatrix4f(textured->getPassStateSet(0)->getShaderParameters()->getValue(0)->getFloats()),
                   QxMatrix4f());
        expectNear(diffuseMatrixOf(*model->getRenderBatches()[1]), QxMatrix4f());

        // A node that is not a visual is left alone.
        QxUpdateVisitor other(tags, nullptr);
        // Needs a visitor of its own, because the first one already reports a change.
        QxRefPtr<QxNode> group = new QxNode();
        c.animation->notifyUpdate(QxSpatial::eUpdateCallback, group.get(), &other);
        EXPECT_FALSE(other.hasChanged());
    }
}
