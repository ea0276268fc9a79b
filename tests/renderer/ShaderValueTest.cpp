/*
 * Tests single shader values: the size and initial contents of each kind, the constant that copies
 * a node's world matrix, and the value that multiplies two others. Contents are read and written
 * as raw bytes, and the version number tells whether an update wrote anything. Several tests reuse
 * one object from step to step, so the expected versions add up in the order of the steps.
 */
#include "foundation/QxMatrix.h"
#include "scene/QxNode.h"
#include "shadervalues/QxMatrixProductShaderValue.h"
#include "shadervalues/QxShaderValue.h"
#include "shadervalues/QxWorldMatrixConstant.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies 64 bytes out of the value, so it must be a 4x4 matrix; a smaller kind would be read past
// its end.
QxMatrix4f matrixOf(const QxShaderValue& value)
{
    float m[16];
    std::memcpy(m, value.getData(), sizeof m);
    return QxMatrix4f(m);
}

// The bytes are written directly, so the version is raised by hand to mark the change. The value
// has to have room for sixteen floats.
void setMatrix(QxShaderValue& value, const QxMatrix4f& m)
{
    std::memcpy(value.getData(), m.data(), sizeof(float) * 16);
    value.incrementVersion();
}

} // namespace

TEST(ShaderValue, KindsGiveTheirSizesAndAreFoundByExactName)
{
    struct Case
    {
        const char* name;
        int kind;
        int components;
        int bytes;
    };
    // Each component takes four bytes with no padding, so a 3x3 matrix has 9 * 4 = 36. The last
    // three names differ in case, are empty or have a trailing space, and all fall back to kind 0,
    // which has no storage.
    const Case cases[] = {
        {"eCT_None", 0, 0, 0},
        {"eCT_Int1", 1, 1, 4},
        {"eCT_Float1", 2, 1, 4},
        {"eCT_Float2", 3, 2, 8},
        {"eCT_Float3", 4, 3, 12},
        {"eCT_Float4", 5, 4, 16},
        {"eCT_Float2x2", 6, 4, 16},
        {"eCT_Float3x3", 7, 9, 36},
        {"eCT_Float4x4", 8, 16, 64},
        {"ect_float4x4", 0, 0, 0},
        {"", 0, 0, 0},
        {"eCT_Float4x4 ", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QxShaderValue::kindFromName(c.name), c.kind) << c.name;
        QxRefPtr<QxShaderValue> value = new QxShaderValue(c.kind);
        EXPECT_EQ(value->getComponentCount(), c.components) << c.name;
        EXPECT_EQ(value->getByteSize(), c.bytes) << c.name;
        EXPECT_EQ(QxShaderValue::getByteSize(c.kind), c.bytes) << c.name;
        for (int i = 0; i < value->getByteSize(); ++i)
            ASSERT_EQ(value->getData()[i], 0) << c.name;
        EXPECT_EQ(value->getVersion(), 0);
        EXPECT_FALSE(value->isPerDraw());
    }
    // 9 is one past the last kind in the table above. The constructor likewise turns an unknown
    // number into kind 0 and does not keep it.
    EXPECT_EQ(QxShaderValue::getByteSize(9), 0);
    EXPECT_EQ(QxShaderValue(42).getKind(), 0);
}

TEST(ShaderValue, WorldMatrixConstantCopiesTheNodesWorldMatrixOnEveryUpdate)
{
    QxRefPtr<QxWorldMatrixConstant> constant = new QxWorldMatrixConstant();
    EXPECT_TRUE(constant->isPerDraw());
    EXPECT_EQ(constant->getKind(), QxShaderValue::eCT_Float4x4);

    QxRefPtr<QxNode> bare = new QxNode();
    QxRefPtr<QxNode> moved = new QxNode();
    // Only the local transform is edited here, and the constant still has to pick it up.
    moved->editLocalTransform().setTranslation(QxVec3f(1, 2, 3));
    QxRefPtr<QxNode> placed = new QxNode();
    placed->editWorldTransform().setScale(2.0f);
    struct Case
    {
        const char* what;
        const QxSpatial* node;
        QxMatrix4f expected;
        int version;
    };
    // One constant goes through these cases in order. Writing the same matrix again still raises
    // the version from 3 to 4, while a null node writes nothing and leaves both the last matrix
    // and the 4.
    const Case cases[] = {
        {"no transform: identity", bare.get(), QxMatrix4f(), 1},
        {"local transform only", moved.get(), QxMatrix4f::translation(1, 2, 3), 2},
        {"world transform", placed.get(), QxMatrix4f::scale(2, 2, 2), 3},
        {"unchanged matrix still counts", placed.get(), QxMatrix4f::scale(2, 2, 2), 4},
        {"no node: nothing", nullptr, QxMatrix4f::scale(2, 2, 2), 4},
    };
    for (const Case& c : cases) {
        constant->updateForNode(c.node, nullptr);
        // The matrix is copied without arithmetic, so exact equality is the right test.
        EXPECT_TRUE(matrixOf(*constant) == c.expected) << c.what;
        EXPECT_EQ(constant->getVersion(), c.version) << c.what;
    }
}

TEST(ShaderValue, MatrixProductFollowsItsFactors)
{
    QxRefPtr<QxShaderValue> left = new QxShaderValue(QxShaderValue::eCT_Float4x4);
    QxRefPtr<QxShaderValue> right = new QxShaderValue(QxShaderValue::eCT_Float4x4);
    // A new value is all zeros, and so would be its product. Both factors start as the identity to
    // give the first update a result that can be told from untouched storage.
    setMatrix(*left, QxMatrix4f());
    setMatrix(*right, QxMatrix4f());
    QxRefPtr<QxMatrixProductShaderValue> product = new QxMatrixProductShaderValue(left.get(), right.get());
    EXPECT_TRUE(product->isPerDraw());

    product->update(nullptr, nullptr);
    EXPECT_TRUE(matrixOf(*product) == QxMatrix4f());
    EXPECT_EQ(product->getVersion(), 1);

    // Translation times scale differs from scale times translation, so factors taken in the wrong
    // order would be noticed.
    setMatrix(*left, QxMatrix4f::translation(1, 2, 3));
    setMatrix(*right, QxMatrix4f::scale(2, 2, 2));
    product->update(nullptr, nullptr);
    EXPECT_TRUE(matrixOf(*product) == QxMatrix4f::translation(1, 2, 3) * QxMatrix4f::scale(2, 2, 2));
    EXPECT_EQ(product->getVersion(), 2);

    // A factor that is not a matrix leaves the contents alone.
    QxRefPtr<QxMatrixProductShaderValue> odd =
        new QxMatrixProductShaderValue(left.get(), new QxShaderValue(QxShaderValue::eCT_Float3));
    // The right factor has 3 floats and not 16. The update skips the multiplication, so the
    // product still has the zeros it was created with.
    odd->update(nullptr, nullptr);
    EXPECT_TRUE(matrixOf(*odd) == QxMatrix4f(std::vector<float>(16, 0.0f).data()));
}
