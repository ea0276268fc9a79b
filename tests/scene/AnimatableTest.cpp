/*
 * Checks how named animation channels on a scene node are found, built and applied. Looking up a
 * transform channel installs a stack of position, orientation and scale elements, and a material
 * channel installs an animatable material; both add their targets and update callbacks to the
 * node. Values set on a target mark their owner as changed, and the next run of the update
 * callbacks applies them and clears the mark. The elements also widen bounds to cover the values
 * listed for them. Most tests therefore follow the same order: set values, run the callbacks, then
 * look at the node.
 */
#include "SceneTestHelpers.h"
#include "support/ExpectNear.h"

#include "animation/QxAnimatableMaterial.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBoundingSphere.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <list>

namespace {

std::list<QxAnimationValue> vectors(std::initializer_list<QxVec3f> values)
{
    std::list<QxAnimationValue> list;
    for (const QxVec3f& v : values)
        list.push_back(QxAnimationValue::fromVec3(v));
    return list;
}

} // namespace

// A refused lookup must return null and also leave the node as it was, with no stack in its
// context and no callbacks. The two conditions are tried one after the other: first a node without
// the tag, then a tagged node with a sheared matrix.
TEST(FindAnimatable, TransformChannelsNeedTheAnimatableTagAndARotationScaleTransform)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxSpatial> node(new QxSpatial());
    EXPECT_EQ(node->findAnimatable("position", tags), nullptr);
    EXPECT_FALSE(node->hasContext(tags.getOrCreateTag("animationStack")));
    EXPECT_TRUE(node->getUpdateCallbacks().empty());

    node->setTag(tags.getOrCreateTag("animatable"), true);
    QxMatrix4f shear;
    // One entry off the diagonal is enough to make a matrix that does not split into rotation and
    // scale, which the stack's separate elements would need.
    shear[4] = 0.5f;
    node->editLocalTransform().setMatrix(shear);
    EXPECT_EQ(node->findAnimatable("position", tags), nullptr);
    EXPECT_FALSE(node->hasContext(tags.getOrCreateTag("animationStack")));

    EXPECT_EQ(node->findAnimatable("colour", tags), nullptr);
}

// The first lookup takes the node's translation, rotation and scale as the starting values of the
// three elements, so making a node animatable must not move it. Later lookups have to reuse that
// stack, or callbacks would pile up and the transform be composed twice.
TEST(FindAnimatable, BuildsTheStandardStackOnceFromTheLocalTransform)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxNode> parent(new QxNode());
    QxSpatial* node = new QxSpatial();
    parent->addChild(node);
    node->setTag(tags.getOrCreateTag("animatable"), true);
    QxTransform& local = node->editLocalTransform();
    local.setTranslation(QxVec3f(1.0f, 2.0f, 3.0f));
    local.setRotation(QxQuatf::fromAxisAngle(QxVec3f(0.0f, 0.0f, 1.0f), 0.7f));
    local.setScale(QxVec3f(2.0f, 3.0f, 4.0f));
    // A copy, because the update below writes the local transform anew.
    const QxMatrix4f before = node->getLocalTransform().getMatrix();

    QxAnimationTarget* position = node->findAnimatable("position", tags);
    ASSERT_NE(position, nullptr);
    // The lookup above has registered this tag name, so finding it is enough here.
    const QxSpatialTag stackTag = tags.findTag("animationStack");
    auto* stack = dynamic_cast<QxAnimationStack*>(node->getContext(stackTag));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->getElements().size(), 3u);
    EXPECT_EQ(stack->getElements()[0]->getName(), "position");
    EXPECT_EQ(stack->getElements()[1]->getName(), "orientation");
    EXPECT_EQ(stack->getElements()[2]->getName(), "scale");
    expectNear(position->getValue().toVec3(), QxVec3f(1.0f, 2.0f, 3.0f), "position");
    expectNear(node->findAnimatable("scale", tags)->getValue().toVec3(), QxVec3f(2.0f, 3.0f, 4.0f), "scale");

    // Cached: the same target, and no second stack.
    EXPECT_EQ(node->findAnimatable("position", tags), position);
    EXPECT_EQ(node->getContext(stackTag), stack);
    EXPECT_EQ(node->getUpdateCallbacks().size(), 1u);
    EXPECT_EQ(node->getUpdateBoundCallbacks().size(), 1u);
    // With a stack installed the bound has to cover the animated values, which the current local
    // transform alone does not tell.
    EXPECT_FALSE(node->getBoundFollowsLocalTransform());

    // The stack recomposes the very transform it was made from.
    // The parent first: clearing a group's world transform flag marks its children's update bounds.
    clearDirtyFlags(*parent);
    clearDirtyFlags(*node);
    node->runUpdateCallbacks(nullptr);
    const QxMatrix4f after = node->getLocalTransform().getMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-5f) << "element " << i;
    // The flags were cleared just before the update, so these strings show what that one update
    // marked, on the node and up at its parent.
    EXPECT_EQ(dirtyFlags(*node), "TWLC");
    EXPECT_EQ(dirtyFlags(*parent), "DWL");

    // Nothing changed since: the next update leaves the transform alone.
    node->editLocalTransform().setTranslation(QxVec3f(9.0f, 9.0f, 9.0f));
    node->runUpdateCallbacks(nullptr);
    expectNear(node->getLocalTransform().getTranslation(), QxVec3f(9.0f, 9.0f, 9.0f), "untouched");
}

// Unlike the transform channels, these need no animatable tag. Asking for one channel brings in
// all six targets, with a single update callback between them.
TEST(FindAnimatable, MaterialChannelsInstallTheAnimatableMaterial)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxSpatial> node(new QxSpatial());
    QxAnimationTarget* diffuse = node->findAnimatable("diffuse", tags);
    ASSERT_NE(diffuse, nullptr);
    auto* material = dynamic_cast<QxAnimatableMaterial*>(node->getContext(tags.findTag("anmMaterial")));
    ASSERT_NE(material, nullptr);
    for (const char* name : {"ambient", "diffuse", "specular", "emission", "shininess", "texEnvCombine"})
        EXPECT_NE(node->getAnimationTarget(name), nullptr) << name;
    EXPECT_EQ(node->getUpdateCallbacks().size(), 1u);

    diffuse->setValue(QxAnimationValue::fromVec3(QxVec3f(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(material->isChanged());
    node->runUpdateCallbacks(nullptr);
    EXPECT_FALSE(material->isChanged());

    // Clearing the context uninstalls the material, so its targets and callback leave the node
    // with it.
    node->setContext(tags.findTag("anmMaterial"), nullptr);
    EXPECT_EQ(node->getAnimationTarget("diffuse"), nullptr);
    EXPECT_TRUE(node->getUpdateCallbacks().empty());
}

// Skipping a value that has no effect keeps an identity transform and an exact bound as they are.
// Each row applies one element to a fresh transform and a fresh box, and both have to agree on
// whether the value counts.
TEST(StackedElements, SmallOrNeutralValuesLeaveTransformAndBoundAlone)
{
    struct Case
    {
        const char* what;
        bool isScale;
        QxVec3f value;
        bool changes;
    };
    // Translation has a threshold on the size of each component, whatever its sign: 5e-7 is
    // ignored and 1e-5 is applied. Scale has none: 1.0000001f is stored as the next float above 1
    // and still counts.
    const Case cases[] = {
        {"translation below the threshold", false, QxVec3f(0.0000005f, 0.0f, 0.0f), false},
        {"translation above the threshold", false, QxVec3f(0.00001f, 0.0f, 0.0f), true},
        {"negative translation above the threshold", false, QxVec3f(0.0f, 0.0f, -0.00001f), true},
        {"unit scale", true, QxVec3f(1.0f, 1.0f, 1.0f), false},
        {"scale barely off unit", true, QxVec3f(1.0f, 1.0f, 1.0000001f), true},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxStackedElement> element;
        if (c.isScale) {
            QxStackedScale* scale = new QxStackedScale();
            scale->getTarget()->setBaseValue(QxAnimationValue::fromVec3(c.value));
            element = scale;
        } else {
            QxStackedTranslate* translate = new QxStackedTranslate();
            translate->getTarget()->setBaseValue(QxAnimationValue::fromVec3(c.value));
            element = translate;
        }

        QxTransform transform;
        element->applyToTransform(transform);
        EXPECT_EQ(!transform.isIdentity(), c.changes) << c.what;

        // Adding 5e-7 to a centre of 1 would change the float, so an unchanged box shows the
        // threshold at work and not rounding.
        const QxVec3f center(1.0f, 2.0f, 3.0f), extent(1.0f, 1.0f, 1.0f);
        QxBoundingBox box(center, extent);
        element->applyToBound(box);
        // Exact comparison: the bounds' own equality tolerance would hide the smallest changes.
        EXPECT_EQ(!(box.getCenter() == center && box.getExtent() == extent), c.changes) << c.what;
    }
}

// A bound has to hold for the whole animation and not just its current value, so each element
// widens it by everything in its list.
TEST(StackedElements, BoundsCoverEveryListedValue)
{
    QxRefPtr<QxStackedTranslate> translate(new QxStackedTranslate());
    // The box reaches 0.5 each way, so moving it by up to 10 along x and y gives -0.5 to 10.5
    // there, while z keeps its range.
    translate->getTarget()->setValues(vectors({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}));
    QxBoundingBox box(QxVec3f(0.0f, 0.0f, 0.0f), QxVec3f(0.5f, 0.5f, 0.5f));
    translate->applyToBound(box);
    expectBox(&box, QxVec3f(-0.5f, -0.5f, -0.5f), QxVec3f(10.5f, 10.5f, 0.5f), "translate keyframes");

    // The largest scale per axis, never below 0.
    QxRefPtr<QxStackedScale> scale(new QxStackedScale());
    // Per axis the larger values are 2, 3 and 1; the -1 along z loses to the 1 in the other entry.
    scale->getTarget()->setValues(vectors({{2, 1, 1}, {1, 3, -1}}));
    QxBoundingBox unit(QxVec3f(0.0f, 0.0f, 0.0f), QxVec3f(1.0f, 1.0f, 1.0f));
    scale->applyToBound(unit);
    expectBox(&unit, QxVec3f(-2.0f, -3.0f, -1.0f), QxVec3f(2.0f, 3.0f, 1.0f), "scale keyframes");

    // Listed orientations: the bound must contain every rotation of itself about the origin.
    QxRefPtr<QxStackedQuaternion> orientation(new QxStackedQuaternion());
    orientation->getTarget()->setValues(
        {QxAnimationValue::fromQuat(QxQuatf()), QxAnimationValue::fromQuat(QxQuatf(0.0f, 0.0f, 1.0f, 0.0f))});
    // The centre is 5 from the origin (3, 4, 0), so a sphere about the origin needs radius 5 + 1 =
    // 6 to hold it in any orientation. The second quaternion listed is a half turn.
    QxBoundingSphere sphere(QxVec3f(3.0f, 4.0f, 0.0f), 1.0f);
    orientation->applyToBound(sphere);
    EXPECT_NEAR(sphere.getRadius(), 6.0f, 1e-5f);
    expectNear(sphere.getCenter(), QxVec3f(0.0f, 0.0f, 0.0f), "rotation-invariant centre");
}

// The first element ends up outermost. The point at x = 1 is doubled to 2 and then moved by 5 to
// 7; with the elements in the other order it would be (1 + 5) * 2 = 12.
TEST(AnimationStack, ComposesElementsInListOrderOnItsNode)
{
    QxRefPtr<QxSpatial> node(new QxSpatial());
    QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());
    QxStackedTranslate* translate = new QxStackedTranslate();
    translate->setName("position");
    translate->getTarget()->setBaseValue(QxAnimationValue::fromVec3(QxVec3f(5.0f, 0.0f, 0.0f)));
    QxStackedScale* scale = new QxStackedScale();
    scale->setName("scale");
    scale->getTarget()->setBaseValue(QxAnimationValue::fromVec3(QxVec3f(2.0f, 2.0f, 2.0f)));
    // The stack holds references to its elements, so the raw pointers stay usable while the
    // elements are in it.
    stack->setElement(translate);
    stack->setElement(scale);
    // The stack is installed whatever tag it is stored under; elements already in it get their
    // targets registered on the node here.
    node->setContext(QxSpatialTag(0), stack.get());

    EXPECT_EQ(node->getAnimationTarget("position"), translate->getTarget());
    EXPECT_TRUE(node->getBound()->isInfinite());

    node->runUpdateCallbacks(nullptr);
    expectNear(QxTransform::transformPoint(node->getLocalTransform().getMatrix(), QxVec3f(1.0f, 0.0f, 0.0f)),
               QxVec3f(7.0f, 0.0f, 0.0f), "scaled, then translated");
    EXPECT_FALSE(translate->isChanged());
    EXPECT_FALSE(scale->isChanged());

    // A new element of an existing name takes the old one's place and targets.
    QxStackedTranslate* replacement = new QxStackedTranslate();
    replacement->setName("position");
    // The name decides: the new element goes into slot 0, keeping the order of composition, and
    // the node's target lookup follows. The old element's pointer is not used from here on.
    stack->setElement(replacement);
    EXPECT_EQ(stack->getElements().size(), 2u);
    EXPECT_EQ(stack->getElements()[0].get(), replacement);
    EXPECT_EQ(node->getAnimationTarget("position"), replacement->getTarget());

    // Passing null uninstalls the stack, which takes both kinds of callback and every target off
    // the node, unlike the replacement in the next test.
    node->setContext(QxSpatialTag(0), nullptr);
    EXPECT_EQ(node->getAnimationTarget("position"), nullptr);
    EXPECT_EQ(node->getAnimationTarget("scale"), nullptr);
    EXPECT_TRUE(node->getUpdateCallbacks().empty());
    EXPECT_TRUE(node->getUpdateBoundCallbacks().empty());
}

// The callbacks of a stack released without uninstall stay on the node but no longer act: the released
// stack's changed translation is not composed into the node's transform, nor does it grow the node's bound.
TEST(AnimationStack, AStackReplacedWithoutUninstallLeavesAHarmlessCallback)
{
    QxRefPtr<QxSpatial> node(new QxSpatial());
    QxAnimationStack* stack = new QxAnimationStack();
    QxStackedTranslate* translate = new QxStackedTranslate();
    translate->setName("position");
    translate->getTarget()->setBaseValue(QxAnimationValue::fromVec3(QxVec3f(5.0f, 0.0f, 0.0f)));
    stack->setElement(translate);
    node->setContext(QxSpatialTag(0), stack);
    // A pending change is needed for the test to mean anything, since a stack with nothing changed
    // would leave the transform alone in any case.
    ASSERT_TRUE(translate->isChanged());
    // Replacing releases the stack without uninstall: its callbacks stay on the node.
    node->setContext(QxSpatialTag(0), new QxAnimationStack());
    // One callback of each kind belongs to the released stack and one to its empty successor.
    ASSERT_EQ(node->getUpdateCallbacks().size(), 2u);
    ASSERT_EQ(node->getUpdateBoundCallbacks().size(), 2u);

    node->runUpdateCallbacks(nullptr);
    // If the released stack still acted, the point would land at x = 6.
    expectNear(QxTransform::transformPoint(node->getLocalTransform().getMatrix(), QxVec3f(1.0f, 0.0f, 0.0f)),
               QxVec3f(1.0f, 0.0f, 0.0f), "no translation composed");

    // A finite bound is set by hand so that there is something to move or grow; radius and centre
    // are both checked, as a translation could show in either.
    node->setBound(new QxBoundingSphere(QxVec3f(0.0f, 0.0f, 0.0f), 1.0f));
    node->runUpdateBoundCallbacks(nullptr);
    const auto* bound = dynamic_cast<const QxBoundingSphere*>(node->getBound());
    ASSERT_NE(bound, nullptr);
    EXPECT_FLOAT_EQ(bound->getRadius(), 1.0f);
    expectNear(bound->getCenter(), QxVec3f(0.0f, 0.0f, 0.0f), "bound not grown");
}
