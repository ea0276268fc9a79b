/*
 * Checks that stacked transform elements fold their animated values into a QxTransform. Each test
 * sets an element's target, applies the element, and judges the result by sending one point
 * through the accumulated matrix. The rotation test also attaches the element's targets to a node
 * and removes them again.
 */
#include "camera/QxFloatAnimationTarget.h"
#include "camera/QxMat4AnimationTarget.h"
#include "camera/QxStackedMatrix.h"
#include "camera/QxStackedRotateAxis.h"
#include "camera/QxVec3AnimationTarget.h"
#include "scene/QxSpatial.h"
#include "scene/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(StackedRotateAxis, RotatesByTheAngleAboutTheAxisAndInstallsTwoTargets)
{
    QxRefPtr<QxStackedRotateAxis> element = new QxStackedRotateAxis;
    element->setName("spin");
    // The axis keeps its default; a quarter turn that takes (1, 0, 0) to (0, 1, 0) means that
    // default is +z.
    element->getAngleTarget()->setValue(QxAnimationValue::fromFloat(std::numbers::pi_v<float> / 2.0f));

    QxTransform transform;
    element->applyToTransform(transform);
    const QxVec3f p = QxTransform::transformPoint(transform.getMatrix(), QxVec3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], 1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    EXPECT_FALSE(transform.isRSMatrix());

    QxRefPtr<QxSpatial> node = new QxSpatial;
    // The element's name is the key: the angle is found under it alone, the axis under it plus
    // ".axis".
    element->install(node.get());
    EXPECT_EQ(node->getAnimationTarget("spin.axis"), element->getAxisTarget());
    EXPECT_EQ(node->getAnimationTarget("spin"), element->getAngleTarget());
    element->uninstall(node.get());
    EXPECT_EQ(node->getAnimationTarget("spin.axis"), nullptr);
    EXPECT_EQ(node->getAnimationTarget("spin"), nullptr);
}

TEST(StackedMatrix, ComposesAsAGeneralMatrixAfterTheAccumulatedTransform)
{
    QxRefPtr<QxStackedMatrix> element = new QxStackedMatrix;
    EXPECT_TRUE(element->isChanged());
    EXPECT_EQ(element->getTarget()->getValues().size(), 1u);

    QxMatrix4f shear;
    shear[4] = 2.0f; // x += 2y
    element->getTarget()->setValue(QxMat4AnimationTarget::fromMatrix(shear));

    QxTransform transform;
    transform.setTranslation(QxVec3f(10.0f, 0.0f, 0.0f));
    element->applyToTransform(transform);
    // Shearing (0, 1, 0) gives x = 2 and the translation adds 10, hence 12.
    const QxVec3f p = QxTransform::transformPoint(transform.getMatrix(), QxVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(p, QxVec3f(12.0f, 1.0f, 0.0f));
    EXPECT_FALSE(transform.isRSMatrix());
}
