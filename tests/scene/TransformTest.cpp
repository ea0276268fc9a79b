/*
 * Pins down the arithmetic and the flags of QxTransform: composition, inverse, the effect of
 * setter order, and products written in place. Expected values come from independent routes, such
 * as plain matrix products, the setters applied one by one, or the free rotation-and-scale
 * functions. Most tests walk a table of named cases, and SCOPED_TRACE puts the case name into a
 * failure message. Random operands come from a generator with a fixed seed, so a failing round
 * comes up again on the next run. Where two routes promise the same result, the comparison is
 * exact; a tolerance is used where they round differently.
 */
#include "bounds/QxBoundingBox.h"
#include "transforms/QxRSParts.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

namespace {

::testing::AssertionResult matricesNear(const QxMatrix4f& actual, const QxMatrix4f& expected, float tolerance)
{
    // The comparison is written as a negated <= so that a NaN counts as a mismatch; a plain >
    // would let it pass. With tolerance 0 the values must be equal, though 0 and -0 still match.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " vs " << expected[i];
    return ::testing::AssertionSuccess();
}

// Source of transforms in the three forms that take different paths through a product: uniform
// scale, non-uniform scale, and an arbitrary 3x3 part. Each draw advances the one shared engine,
// so adding or reordering calls changes the values that later cases get.
class RandomTransforms
{
public:
    QxQuatf rotation()
    {
        // The order in which the four draws are evaluated is up to the compiler, so the rotation
        // may differ between toolchains. The tests need just some unit quaternion, which the
        // division by the length provides.
        QxQuatf q(mUnit(mEngine), mUnit(mEngine), mUnit(mEngine), mUnit(mEngine));
        const float length = q.length();
        return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
    }
    QxVec3f translation() { return QxVec3f(mUnit(mEngine) * 5, mUnit(mEngine) * 5, mUnit(mEngine) * 5); }
    // Maps a draw from -1..1 to 0.5..2: -1 gives 0.5 + 0.75 * 0 and 1 gives 0.5 + 0.75 * 2. The
    // scale stays positive, so the inverse exists.
    float scale() { return 0.5f + 0.75f * (mUnit(mEngine) + 1.0f); }

    QxTransform uniform()
    {
        QxTransform t;
        t.setRotation(rotation());
        t.setScale(scale());
        t.setTranslation(translation());
        return t;
    }
    QxTransform nonUniform()
    {
        QxTransform t;
        t.setRotation(rotation());
        // Three separate draws go through the vector form of setScale; the transform still counts
        // as rotation and scale, but not as uniform.
        t.setScale(QxVec3f(scale(), scale(), scale()));
        t.setTranslation(translation());
        return t;
    }
    QxTransform general()
    {
        QxTransform t;
        QxMatrix4f m;
        // Fills the 3x3 part column by column and leaves the rest of the matrix at the identity.
        // Diagonal elements lie in 1..3 and the others in -1..1, which is in general no rotation
        // times scale, so setMatrix has to take the transform out of that form.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                m[4 * j + i] = mUnit(mEngine) + (i == j ? 2.0f : 0.0f);
        t.setMatrix(m);
        t.setTranslation(translation());
        return t;
    }

private:
    std::mt19937 mEngine{20240611u};
    std::uniform_real_distribution<float> mUnit{-1.0f, 1.0f};
};

} // namespace

// The product of two transforms must apply b, then a, whichever path composes it: the part-by-part
// shortcut (both rotation-and-scale, a uniform) or the general matrix product.
TEST(Transform, CompositionEqualsMatrixProductAndInverts)
{
    struct Case
    {
        const char* name;
        QxTransform (RandomTransforms::*a)();
        QxTransform (RandomTransforms::*b)();
        // True when the product can still be split into one rotation and one scale. A uniform
        // scale of a commutes with b's rotation, so the parts combine; a non-uniform one stays
        // caught between the two rotations and produces shear, which needs the general path.
        bool expectRSMatrix;
    };
    const Case cases[] = {
        {"uniform * uniform (shortcut)", &RandomTransforms::uniform, &RandomTransforms::uniform, true},
        {"uniform * non-uniform (shortcut)", &RandomTransforms::uniform, &RandomTransforms::nonUniform, true},
        {"non-uniform * uniform (general)", &RandomTransforms::nonUniform, &RandomTransforms::uniform, false},
        {"general * uniform", &RandomTransforms::general, &RandomTransforms::uniform, false},
        {"uniform * general", &RandomTransforms::uniform, &RandomTransforms::general, false},
    };
    RandomTransforms random;
    for (const Case& c : cases) {
        for (int round = 0; round < 50; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            const QxTransform a = (random.*c.a)();
            const QxTransform b = (random.*c.b)();
            QxTransform product = a * b;
            EXPECT_FALSE(product.isIdentity());
            EXPECT_EQ(product.isRSMatrix(), c.expectRSMatrix);
            // The two sides may add and multiply in a different order, hence a small tolerance
            // instead of equality.
            EXPECT_TRUE(matricesNear(product.getMatrix(), a.getMatrix() * b.getMatrix(), 1e-5f));
            EXPECT_TRUE(matricesNear(product.getInverseMatrix() * product.getMatrix(), QxMatrix4f(), 1e-5f));
        }
    }
}

// Each case starts from a fresh identity transform and applies a few setters. The order matters,
// because setMatrix, the two forms of setRotation and setScale decide together whether the scale
// takes part in the matrix.
TEST(Transform, FlagsAndParts)
{
    // The 0.5 off the diagonal adds shear, and the translation 7, 8, 9 is there to be ignored: it
    // must not show up in an expected matrix.
    QxMatrix4f general;
    general[0] = 2.0f;
    general[1] = 0.5f;
    general[5] = 3.0f;
    general[10] = 4.0f;
    general[12] = 7.0f;
    general[13] = 8.0f;
    general[14] = 9.0f;

    struct Case
    {
        const char* name;
        std::function<void(QxTransform&)> build;
        bool identity;
        QxMatrix4f expected;
    };
    QxMatrix4f generalAt123 = general;
    generalAt123[12] = 1.0f;
    generalAt123[13] = 2.0f;
    generalAt123[14] = 3.0f;
    QxMatrix4f generalTimes2 = generalAt123;
    // Doubles the nine elements of the 3x3 part, so 2, 0.5, 3 and 4 become 4, 1, 6 and 8, while
    // the translation stays at 1, 2, 3.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        generalTimes2[i] *= 2.0f;
    // A turn by 90 degrees about z: the quaternion holds the sine and cosine of half the angle,
    // and both are sqrt(0.5) at 45 degrees.
    const QxQuatf quarterTurn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    QxMatrix4f quarterTurnAt123(quarterTurn);
    quarterTurnAt123[12] = 1.0f;
    quarterTurnAt123[13] = 2.0f;
    quarterTurnAt123[14] = 3.0f;
    QxMatrix4f scaled2;
    scaled2[0] = scaled2[5] = scaled2[10] = 2.0f;

    const Case cases[] = {
        {"neutral values keep a cleared identity flag cleared",
         [](QxTransform& t) {
             // The first call clears the flag and the second restores the neutral value but not
             // the flag. The flag promises an identity when set; when cleared it promises nothing.
             t.setTranslation(QxVec3f(1, 0, 0));
             t.setTranslation(QxVec3f(0, 0, 0));
         },
         false, QxMatrix4f()},
        {"neutral setters on an identity change nothing",
         [](QxTransform& t) {
             t.setScale(1.0f);
             t.setScale(QxVec3f(1, 1, 1));
             t.setRotation(QxQuatf());
             t.setRotation(QxMatrix4f());
             t.setTranslation(QxVec3f());
         },
         true, QxMatrix4f()},
        {"setMatrix keeps the translation setter's translation",
         [&](QxTransform& t) {
             t.setTranslation(QxVec3f(1, 2, 3));
             t.setMatrix(general);
         },
         false, generalAt123},
        {"scale is ignored after setMatrix",
         [&](QxTransform& t) {
             t.setTranslation(QxVec3f(1, 2, 3));
             t.setMatrix(general);
             // Neither form of setScale may change the matrix once setMatrix has replaced rotation
             // and scale.
             t.setScale(2.0f);
             t.setScale(QxVec3f(2, 3, 4));
         },
         false, generalAt123},
        {"the quaternion form of setRotation does not bring the scale back",
         [&](QxTransform& t) {
             t.setTranslation(QxVec3f(1, 2, 3));
             t.setMatrix(general);
             // The 2 has no effect here, and the quaternion set next must give a pure rotation,
             // not one scaled by 2.
             t.setScale(2.0f);
             t.setRotation(quarterTurn);
         },
         false, quarterTurnAt123},
        {"a matrix form of setRotation brings the scale back",
         [&](QxTransform& t) {
             t.setTranslation(QxVec3f(1, 2, 3));
             t.setMatrix(general);
             // Same start as the case before, but the matrix form that follows makes this stored 2
             // count, so the result is twice the 3x3 part.
             t.setScale(2.0f);
             t.setRotation(general);
         },
         false, generalTimes2},
        {"the quaternion form keeps the scale of a rotation-and-scale transform",
         [](QxTransform& t) {
             t.setScale(2.0f);
             // The rotation is neutral but the transform is no longer the identity, so the setter
             // runs, and the scale of 2 must survive it.
             t.setRotation(QxQuatf(0, 0, 0, 1));
         },
         false, scaled2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QxTransform t;
        c.build(t);
        EXPECT_EQ(t.isIdentity(), c.identity);
        // Tolerance 0, since the expected matrices are built from the same numbers without extra
        // rounding.
        EXPECT_TRUE(matricesNear(t.getMatrix(), c.expected, 0.0f));
    }
}

// The identity may be handled by returning the other operand, and then the flags must come along
// too. A transform with neutral values but a cleared flag has to stay that way, and the identity
// times itself has to keep its flag.
TEST(Transform, IdentityOperandsReturnTheOtherWithItsFlags)
{
    QxTransform nonUniform;
    nonUniform.setScale(QxVec3f(1, 2, 3));
    nonUniform.setTranslation(QxVec3f(4, 5, 6));
    QxTransform general;
    QxMatrix4f m;
    m[1] = 0.25f;
    general.setMatrix(m);
    QxTransform neutralButFlagged;
    neutralButFlagged.setTranslation(QxVec3f(1, 0, 0));
    neutralButFlagged.setTranslation(QxVec3f(0, 0, 0));

    const QxTransform& identity = QxTransform::identity();
    // The list needs one element type. The shared identity is const, so as_const turns the other
    // pointers into pointers to const as well.
    for (const QxTransform* t :
         {&std::as_const(nonUniform), &std::as_const(general), &std::as_const(neutralButFlagged), &identity}) {
        for (const QxTransform& product : {identity * *t, *t * identity}) {
            EXPECT_EQ(product.isIdentity(), t->isIdentity());
            EXPECT_EQ(product.isRSMatrix(), t->isRSMatrix());
            EXPECT_EQ(product.isUniformScale(), t->isUniformScale());
            EXPECT_TRUE(matricesNear(product.getMatrix(), t->getMatrix(), 0.0f));
            EXPECT_EQ(product.getScale(), t->getScale());
        }
    }
}

// The shortcut product is composed once from its parts; it must leave exactly what composing them with the
// setters, one after the other from the identity, leaves: the same bits, flags and identity promise, also
// where a part comes out neutral (a setter skipped on the identity) or a zero carries a sign.
TEST(Transform, ShortcutProductEqualsTheSettersStepByStep)
{
    // The reference result: the parts are combined by hand and set on an identity, in the order
    // rotation, translation, scale. b's translation is rotated by a, multiplied by a's scale and
    // then moved by a's translation.
    const auto bySetters = [](const QxTransform& a, const QxTransform& b) {
        QxTransform r;
        // One component stands for the whole scale, which holds only while a is uniform; the
        // assertion in the loop guards that.
        const float s = a.getScale()[0];
        r.setRotation(a.getRotation() * b.getRotation());
        r.setTranslation(QxTransform::transformPoint(a.getRotation(), b.getTranslation()) * s +
                         a.getTranslation());
        // The form of setScale follows b's flag, so the uniform flag of the result is set by the
        // matching setter. With s = 0.5 and b's scale (2, 2, 3) the vector form receives (1, 1,
        // 1.5).
        if (b.isUniformScale())
            r.setScale(s * b.getScale()[0]);
        else
            r.setScale(b.getScale() * s);
        return r;
    };
    // Builds an operand whose identity flag is cleared even when its parts are neutral. Otherwise
    // the product could return the other operand at once and the shortcut would not be tested.
    const auto made = [](const QxQuatf& rotation, const QxVec3f& scale, const QxVec3f& translation) {
        QxTransform t;
        t.setTranslation(QxVec3f(1, 0, 0)); // never the identity, whatever the parts
        t.setRotation(rotation);
        t.setScale(scale);
        t.setTranslation(translation);
        return t;
    };
    const QxQuatf none(0, 0, 0, 1);
    const QxQuatf quarter(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    // The opposite turn to quarter, so that the two rotations cancel, apart from rounding, when
    // multiplied.
    const QxQuatf back(0, 0, -std::sqrt(0.5f), std::sqrt(0.5f));
    const QxVec3f one(1, 1, 1);
    struct Case
    {
        const char* name;
        QxTransform a;
        QxTransform b;
    };
    // Two cases end with neutral parts throughout: the translations 1 and -1, and the scales 2 and
    // 0.5. The setters then leave the identity untouched with its flag set, and the product must
    // make the same promise. In the others at least one part remains.
    const Case cases[] = {
        {"all parts", made(quarter, QxVec3f::filled(2), QxVec3f(1, 2, 3)), made(quarter, one, QxVec3f(4, 5, 6))},
        {"rotations cancel", made(quarter, one, QxVec3f(1, 2, 3)), made(back, one, QxVec3f(0, 0, 0))},
        {"only a translation", made(none, one, QxVec3f(1, 0, 0)), made(none, one, QxVec3f(-2, 0, 0))},
        {"everything cancels", made(none, one, QxVec3f(1, 0, 0)), made(none, one, QxVec3f(-1, 0, 0))},
        {"only a scale", made(none, QxVec3f::filled(2), QxVec3f()), made(none, QxVec3f::filled(0.5f), QxVec3f())},
        {"a scale left", made(none, QxVec3f::filled(2), QxVec3f()), made(none, one, QxVec3f())},
        {"non-uniform", made(quarter, QxVec3f::filled(2), QxVec3f(0, 1, 0)),
         made(back, QxVec3f(1, 2, 3), QxVec3f())},
        {"non-uniform cancelling", made(none, QxVec3f::filled(0.5f), QxVec3f()),
         made(none, QxVec3f(2, 2, 3), QxVec3f())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.a.isRSMatrix() && c.a.isUniformScale() && c.b.isRSMatrix());
        QxTransform product = c.a * c.b;
        QxTransform expected = bySetters(c.a, c.b);
        EXPECT_EQ(product.isIdentity(), expected.isIdentity());
        EXPECT_EQ(product.isRSMatrix(), expected.isRSMatrix());
        EXPECT_EQ(product.isUniformScale(), expected.isUniformScale());
        for (int i = 0; i < 16; ++i) {
            // The sign is compared separately because 0 == -0 is true, and the value check that
            // follows would miss the difference.
            EXPECT_EQ(std::signbit(product.getMatrix()[i]), std::signbit(expected.getMatrix()[i])) << i;
            EXPECT_EQ(product.getMatrix()[i], expected.getMatrix()[i]) << i;
            EXPECT_EQ(product.getRotation()[i], expected.getRotation()[i]) << i;
        }
        EXPECT_EQ(product.getTranslation(), expected.getTranslation());
        EXPECT_EQ(product.getScale(), expected.getScale());
        EXPECT_TRUE(matricesNear(product.getInverseMatrix(), expected.getInverseMatrix(), 0.0f));
    }
}

// World transforms are composed in place, over an operand or over a transform that held something else
// (its inverse computed, say). Whatever the target held, it must end exactly as the fresh product: the same
// bits, flags and inverse, on the shortcut, the general and the identity paths.
TEST(Transform, AProductWrittenInPlaceEqualsTheFreshOne)
{
    RandomTransforms random;
    // This one and back add up to a zero translation, which takes the in-place product through the
    // path that ends as the identity.
    QxTransform translation;
    translation.setTranslation(QxVec3f(1, 0, 0));
    QxTransform back;
    back.setTranslation(QxVec3f(-1, 0, 0));
    const QxTransform& identity = QxTransform::identity();
    struct Case
    {
        const char* name;
        QxTransform a;
        QxTransform b;
    };
    const Case cases[] = {
        {"shortcut", random.uniform(), random.nonUniform()},
        {"general from a non-uniform scale", random.nonUniform(), random.uniform()},
        {"general from matrices", random.general(), random.general()},
        {"identity on the left", identity, random.general()},
        {"identity on the right", random.nonUniform(), identity},
        {"everything cancels", translation, back},
    };
    // Takes both transforms by value on purpose: asking a copy for its inverse leaves the caller's
    // object as it was. The loop depends on this, since fresh must still be a transform whose
    // inverse was not requested when it is assigned near the end.
    const auto expectSame = [](QxTransform actual, QxTransform expected) {
        EXPECT_EQ(actual.isIdentity(), expected.isIdentity());
        EXPECT_EQ(actual.isRSMatrix(), expected.isRSMatrix());
        EXPECT_EQ(actual.isUniformScale(), expected.isUniformScale());
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(actual.getMatrix()[i], expected.getMatrix()[i]) << i;
            EXPECT_EQ(actual.getRotation()[i], expected.getRotation()[i]) << i;
            EXPECT_EQ(actual.getInverseMatrix()[i], expected.getInverseMatrix()[i]) << i;
        }
        EXPECT_EQ(actual.getTranslation(), expected.getTranslation());
        EXPECT_EQ(actual.getScale(), expected.getScale());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QxTransform fresh = c.a * c.b;
        QxTransform overA = c.a;
        // The target is also the left operand, and further down the right one. setProduct must
        // have read what it needs from an operand before overwriting it.
        overA.setProduct(overA, c.b);
        expectSame(overA, fresh);
        QxTransform overB = c.b;
        overB.setProduct(c.a, overB);
        expectSame(overB, fresh);
        QxTransform reused = random.general();
        // Gives the target an inverse of its old, unrelated matrix. If setProduct kept it, the
        // inverse check would find a stale result.
        reused.getInverseMatrix();
        reused.setProduct(c.a, c.b);
        expectSame(reused, fresh);
        // A copy of a transform whose inverse was asked for, and of one whose inverse was not.
        QxTransform asked = fresh;
        asked.getInverseMatrix();
        QxTransform copied = random.general();
        // The same trap for assignment: copied holds an inverse of its own, which must be replaced
        // when the source has one and dropped when the source has none.
        copied.getInverseMatrix();
        copied = asked;
        expectSame(copied, fresh);
        copied = fresh;
        expectSame(copied, fresh);
    }
}

// Code that composes point transforms outside the scene graph calls the same rotation-and-scale functions as
// QxTransform and QxBoundingBox, and relies on getting the same bits: a product composed from plain parts
// (written over one operand's own storage, as a loop over records does) must be the transform's product,
// and a box moved by its matrix the bound's.
TEST(Transform, PlainPartsGiveTheTransformsAndBoundsBits)
{
    RandomTransforms random;
    // As above, a first translation clears the identity flag, so a neutral scale or translation is
    // still composed as a part.
    const auto made = [](const QxVec3f& scale, const QxVec3f& translation) {
        QxTransform t;
        t.setTranslation(QxVec3f(1, 0, 0));
        t.setScale(scale);
        t.setTranslation(translation);
        return t;
    };
    struct Case
    {
        const char* name;
        QxTransform a;
        QxTransform b;
    };
    const Case cases[] = {
        {"uniform times uniform", random.uniform(), random.uniform()},
        {"uniform times non-uniform", random.uniform(), random.nonUniform()},
        {"translations only", made(QxVec3f::filled(1), QxVec3f(1, 0, 0)),
         made(QxVec3f::filled(1), QxVec3f(2, 0, 0))},
        {"everything cancels", made(QxVec3f::filled(1), QxVec3f(1, 0, 0)),
         made(QxVec3f::filled(1), QxVec3f(-1, 0, 0))},
    };
    // Compares raw bytes, which is stricter than ==, because 0 and -0 differ. The size is taken
    // from x, so both arguments must have the same type.
    const auto sameBits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QxTransform product = c.a * c.b;
        QxRSParts parts;
        parts.rotation = c.b.getRotation();
        parts.translation = c.b.getTranslation();
        parts.scale = c.b.getScale();
        parts.uniformScale = c.b.isUniformScale();
        // parts goes in as b and comes out as the product, so the function has to allow both to be
        // the same storage. a's scale is passed as a single number, which is why the left operands
        // in the table are uniform.
        const bool composed =
            qxComposeRS(c.a.getRotation(), c.a.getTranslation(), c.a.getScale()[0], parts, parts);
        // The function returns false when the result is the identity, as with the translations 1
        // and -1. There the return value is all that is compared, and the loop moves on.
        ASSERT_EQ(composed, !product.isIdentity());
        if (!composed)
            continue;
        EXPECT_EQ(parts.uniformScale, product.isUniformScale());
        EXPECT_TRUE(sameBits(parts.rotation, product.getRotation()));
        EXPECT_TRUE(sameBits(parts.translation, product.getTranslation()));
        EXPECT_TRUE(sameBits(parts.scale, product.getScale()));
        QxMatrix4f matrix;
        qxComposeRSMatrix(parts.rotation, parts.translation, parts.scale, matrix);
        EXPECT_TRUE(sameBits(matrix, product.getMatrix()));

        QxBoundingBox box;
        box.setCenter(QxVec3f(0.25f, -3.0f, 1.5f));
        // An extent of 0 along z makes the box flat, so a zero goes through the calculation as
        // well.
        box.setExtent(QxVec3f(2.0f, 0.5f, 0.0f));
        // The values must be copied before box.transform, which changes the box itself.
        QxVec3f center = box.getCenter(), extent = box.getExtent();
        box.transform(product);
        // Centre and extent are input and output at once, so this also covers a box moved in its
        // own storage.
        qxTransformBoxRS(matrix, center, extent, center, extent);
        EXPECT_TRUE(sameBits(center, box.getCenter()));
        EXPECT_TRUE(sameBits(extent, box.getExtent()));
    }
}
