/*
 * Checks that a text such as translate(1,2,3)*scale(2,2,2) becomes the right 4x4 matrix by two
 * routes, QxStringToolbox::toTransform and QxTransform::fromExpression. Tables of cases feed each
 * text to both routes, and expectMatrixNear compares the results with matrices built without the
 * parser. The second test adds a converter for geographic terms and covers its absence and its
 * failure.
 */
#include "foundation/QxMatrix.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxStringToolbox.h"
#include "positions/QxProjectionXform.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the values row by row, as a matrix is written on paper, and leaves the storage order to
// m(row, column). The fourth value has i = 3 and lands in m(0, 3), the x translation. The list
// must hold 16 values: a 17th would address row 4.
QxMatrix4f rows(std::initializer_list<float> rowMajor)
{
    QxMatrix4f m;
    int i = 0;
    for (float v : rowMajor) {
        m(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

void expectMatrixNear(const QxMatrix4f& actual, const QxMatrix4f& expected, const std::string& what)
{
    // The tolerance absorbs rotations, where the cosine of 90 degrees is not exactly 0 in floating
    // point. It is absolute: from 16 upwards neighbouring floats lie more than 1e-6 apart, so an
    // element such as 48.8566 has to match exactly.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " element " << i;
}

} // namespace

TEST(TransformExpression, ComposesRecognisedTermsAndTreatsTheRestAsIdentity)
{
    const QxMatrix4f identity;
    struct Case
    {
        const char* text;
        QxMatrix4f expected;
    };
    const Case cases[] = {
        {"", identity},
        {"translate(1,2,3)*scale(2,2,2)", rows({2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1})},
        // The left term applies last: the translation is scaled.
        {"scale(2,2,2)*translate(1,2,3)", rows({2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 0, 1})},
        // Element 1 is -sin and element 4 is +sin, in storage order.
        {"rotateZ(90)", rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"rotateX(90)", rows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1})},
        {"rotateY(90)", rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
        {"translateUTM( 1 , 2 , 3 )", QxMatrix4f::translation(1, 2, 3)},
        {"translateLatLongHeight(4,5,6)", QxMatrix4f::translation(4, 5, 6)},
        {"translate(1,2,3", QxMatrix4f::translation(1, 2, 3)},
        {"identity(7)*translate(1,2,3)", QxMatrix4f::translation(1, 2, 3)},
        {"shear(1,2,3)*translate(1,2,3)", QxMatrix4f::translation(1, 2, 3)},
        {" translate(1,2,3)", identity},
        {"translate(1,2)", identity},
        {"translate(1,2,3,4)", identity},
        {"rotateZ()", identity},
        {"scale", identity},
    };
    for (const Case& c : cases) {
        expectMatrixNear(QxStringToolbox::toTransform(c.text), c.expected, c.text);
        // The transform form composes the same terms part by part and must give the same matrix.
        QxTransform transform;
        // A leftover translation makes the identity cases meaningful: if fromExpression left the
        // transform untouched for a refused text, the 9s would show up in the matrix.
        transform.setTranslation(QxVec3f(9, 9, 9));
        QxTransform::fromExpression(c.text, transform);
        expectMatrixNear(transform.getMatrix(), c.expected, std::string("transform form: ") + c.text);
        EXPECT_EQ(transform.isIdentity(), c.expected == identity) << c.text;
    }
}

TEST(TransformExpression, GeographicTranslationGoesThroughTheConverterWhenItSucceeds)
{
    QxRefPtr<QxProjectionXform> utm = new QxProjectionXform();
    ASSERT_TRUE(utm->createProjection("utm", 31, true, 452000.0, 5411000.0));
    double x, y, z;
    ASSERT_TRUE(utm->toXYZ(&x, &y, &z, true, true, 48.8566, 2.3522, 35.0));
    // No projection is created on this one, so its conversion fails and the numbers of the text
    // are expected unconverted.
    QxRefPtr<QxProjectionXform> invalid = new QxProjectionXform();

    struct Case
    {
        const char* what;
        const QxIProjectionXform* converter;
        QxVec3f expected;
    };
    const Case cases[] = {
        {"projected", utm.get(), QxVec3f(float(x), float(y), float(z))},
        {"no converter", nullptr, QxVec3f(48.8566f, 2.3522f, 35.0f)},
        {"failing converter", invalid.get(), QxVec3f(48.8566f, 2.3522f, 35.0f)},
    };
    const std::string text = "translateLatLongHeight(48.8566, 2.3522, 35)*scale(2,2,2)";
    for (const Case& c : cases) {
        QxMatrix4f expected =
            QxMatrix4f::translation(c.expected[0], c.expected[1], c.expected[2]) * QxMatrix4f::scale(2, 2, 2);
        expectMatrixNear(QxStringToolbox::toTransform(text, c.converter), expected, c.what);
        QxTransform transform;
        QxTransform::fromExpression(text, transform, c.converter);
        expectMatrixNear(transform.getMatrix(), expected, c.what);
    }
}
