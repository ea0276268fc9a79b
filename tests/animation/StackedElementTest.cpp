/*
 * Checks how stacked elements turn animated values into a node's local transform and into bounds.
 * Setting a stack as a node's context makes the targets of its elements reachable on the node by
 * name; an update pass then composes the elements in stack order if one has changed. Bounds follow
 * another path: values listed by a target take precedence over its current value, so the current
 * value can change without the bound following. The other tests cover reading elements and stacks
 * from an archive, and the addresses a node reports for the objects its walk reads.
 */
#include "support/EngineArchive.h"

#include "animation/QxAnimationStack.h"
#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxMat4AnimationTarget.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxStackedMatrix.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedRotateAxis.h"
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBoundingSphere.h"
#include "keyframes/QxFloatKeyframe.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

// Compares within 1e-5 per component. The text passed as what identifies the check, since a
// failure is reported at the line in this helper and not at the caller's.
void expectPoint(const QxVec3f& actual, const QxVec3f& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << ", component " << i;
}

// Fills in the translation alone, at elements 12 to 14, and relies on a default matrix being the
// identity.
QxMatrix4f translation(float x, float y, float z)
{
    QxMatrix4f m;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

} // namespace

// No axis is set, so the result also fixes the default: a quarter turn that takes x to y is one
// about z.
TEST(StackedRotateAxis, RotatesByTheAngleAboutTheAxisAndInstallsTwoTargets)
{
    QxRefPtr<QxStackedRotateAxis> element = new QxStackedRotateAxis;
    element->setName("spin");
    element->getAngleTarget()->setValue(QxAnimationValue::fromFloat(std::numbers::pi_v<float> / 2.0f));

    QxTransform transform;
    element->applyToTransform(transform);
    const QxVec3f p = QxTransform::transformPoint(transform.getMatrix(), QxVec3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], 1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    // Applying this element marks the transform as a general matrix, even though a rotation is all
    // it adds.
    EXPECT_FALSE(transform.isRSMatrix());

    QxRefPtr<QxSpatial> node = new QxSpatial;
    // The element's name, set above, yields both target names: the plain name for the angle, and
    // the name with ".axis" for the axis. Uninstalling has to remove the two of them.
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
    // A new element counts as changed, so a first pass composes it, and its target already lists
    // one value, the identity.
    EXPECT_TRUE(element->isChanged());
    EXPECT_EQ(element->getTarget()->getValues().size(), 1u);

    QxMatrix4f shear;
    shear[4] = 2.0f; // x += 2y
    element->getTarget()->setValue(QxMat4AnimationTarget::fromMatrix(shear));

    QxTransform transform;
    transform.setTranslation(QxVec3f(10.0f, 0.0f, 0.0f));
    element->applyToTransform(transform);
    // The x of 12 is made up of 10 from the translation and 2 from the shear, which adds twice the
    // y of 1.
    const QxVec3f p = QxTransform::transformPoint(transform.getMatrix(), QxVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(p, QxVec3f(12.0f, 1.0f, 0.0f));
    EXPECT_FALSE(transform.isRSMatrix());
}

// The standard stack composes translation x rotation x scale, and recomposes only in passes in which an
// element changed, telling the update pass when it did.
TEST(AnimationStack, StandardStackScalesRotatesThenTranslatesOnlyWhenChanged)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxSpatial> node(new QxSpatial());
    QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());
    const char* names[] = {"position", "orientation", "scale"};
    // Array order becomes stack order, and the last element acts on a point first: scale, then
    // rotation, then translation.
    QxStackedElement* elements[] = {new QxStackedTranslate(), new QxStackedQuaternion(), new QxStackedScale()};
    for (int i = 0; i < 3; ++i) {
        elements[i]->setName(names[i]);
        stack->setElement(elements[i]);
    }
    // Setting the context installs the elements' targets on the node and adds the stack's update
    // callback. The lookups by name below would find nothing before this, and the elements need
    // their names by then.
    node->setContext(tags.getOrCreateTag("animationStack"), stack.get());
    node->getAnimationTarget("position")->setValue(QxAnimationValue::fromVec3(QxVec3f(1.0f, 2.0f, 3.0f)));
    node->getAnimationTarget("orientation")
        ->setValue(QxAnimationValue::fromQuat(
            QxQuatf::fromAxisAngle(QxVec3f(0.0f, 0.0f, 1.0f), std::numbers::pi_v<float> / 2.0f)));
    node->getAnimationTarget("scale")->setValue(QxAnimationValue::fromVec3(QxVec3f(2.0f, 2.0f, 2.0f)));

    QxUpdateVisitor visitor(tags, nullptr);
    node->runUpdateCallbacks(&visitor);
    EXPECT_TRUE(visitor.hasChanged());
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, -2, 0) (the rotation of a quaternion's matrix is that of
    // its conjugate), moved to (1, 0, 3).
    expectPoint(QxTransform::transformPoint(node->getLocalTransform().getMatrix(), QxVec3f(1.0f, 0.0f, 0.0f)),
                QxVec3f(1.0f, 0.0f, 3.0f), "composed");

    // A pass without changes leaves the transform, and the update pass, alone.
    node->editLocalTransform().setTranslation(QxVec3f(9.0f, 9.0f, 9.0f));
    visitor.beginFrame();
    node->runUpdateCallbacks(&visitor);
    EXPECT_FALSE(visitor.hasChanged());
    // The hand-set translation serves as a marker: had the stack recomposed in this pass, the
    // translation would be back at (1, 2, 3).
    EXPECT_EQ(node->getLocalTransform().getTranslation(), QxVec3f(9.0f, 9.0f, 9.0f));
}

// Each element grows the bound over the values its target lists, or moves it by its current value.
TEST(StackedElements, BoundsFromValueListsAndCurrentValues)
{
    const QxVec3f origin(0.0f, 0.0f, 0.0f);

    // Matrices: the union over the listed matrices.
    QxRefPtr<QxStackedMatrix> matrix(new QxStackedMatrix());
    matrix->getTarget()->setValues({QxMat4AnimationTarget::fromMatrix(translation(-4, 0, 0)),
                                    QxMat4AnimationTarget::fromMatrix(translation(4, 0, 0))});
    // The listed matrices move the unit sphere to x = -4 and x = 4. Together these reach from -5
    // to 5, which gives centre 0 and radius 5.
    QxBoundingSphere spread(origin, 1.0f);
    matrix->applyToBound(spread);
    expectPoint(spread.getCenter(), origin, "matrix union centre");
    EXPECT_NEAR(spread.getRadius(), 5.0f, 1e-5f);

    // No listed matrix: the current one.
    matrix->getTarget()->setValues({});
    // The list has to be emptied first, as listed matrices would take precedence over this value.
    matrix->getTarget()->setValue(QxMat4AnimationTarget::fromMatrix(translation(0, 7, 0)));
    QxBoundingSphere moved(origin, 1.0f);
    matrix->applyToBound(moved);
    expectPoint(moved.getCenter(), QxVec3f(0.0f, 7.0f, 0.0f), "current matrix");

    // An axis-angle rotation by its current values: a quarter turn about z takes x to y.
    QxRefPtr<QxStackedRotateAxis> spin(new QxStackedRotateAxis());
    // Here a positive quarter turn takes x to +y, whereas the quaternion element in the stack test
    // above takes x to -y for the same angle and axis.
    spin->getAngleTarget()->setValue(QxAnimationValue::fromFloat(std::numbers::pi_v<float> / 2.0f));
    QxBoundingSphere turned(QxVec3f(3.0f, 0.0f, 0.0f), 1.0f);
    spin->applyToBound(turned);
    expectPoint(turned.getCenter(), QxVec3f(0.0f, 3.0f, 0.0f), "quarter turn");

    // Listed angles: any turn about the origin.
    spin->getAngleTarget()->setValues({QxAnimationValue::fromFloat(0.0f), QxAnimationValue::fromFloat(1.0f)});
    // The centre is 5 from the origin and the radius is 1, so a sphere of radius 6 about the
    // origin holds the bound at whatever angle. The listed angles 0 and 1 do not narrow it.
    QxBoundingSphere invariant(QxVec3f(3.0f, 4.0f, 0.0f), 1.0f);
    spin->applyToBound(invariant);
    expectPoint(invariant.getCenter(), origin, "rotation-invariant centre");
    EXPECT_NEAR(invariant.getRadius(), 6.0f, 1e-5f);
}

// A matrix read from an archive becomes the value, not the value list: the bound keeps using the identity
// until a binding lists the animation's matrices.
TEST(StackedElements, ArchivedMatrixKeepsTheIdentityAsItsListedValue)
{
    EngineArchive archive;
    QxRefPtr<QxStackedMatrix> written(new QxStackedMatrix());
    written->setName("m");
    // Sets the current value and leaves the list with the identity that a new element starts with.
    written->getTarget()->setValue(QxMat4AnimationTarget::fromMatrix(translation(0, 7, 0)));
    QxRefPtr<QxObject> read = archive.readBinary(archive.writeBinary(written.get()));
    ASSERT_TRUE(read && read->getType() == QxStackedMatrix::classType());
    auto& matrix = static_cast<QxStackedMatrix&>(*read);
    EXPECT_EQ(matrix.getName(), "m");
    EXPECT_EQ(matrix.getTarget()->getMatrix(), translation(0, 7, 0));
    // An element that was read counts as changed, so its matrix is composed in the next pass
    // without a new value being set.
    EXPECT_TRUE(matrix.isChanged());
    QxBoundingSphere bound(QxVec3f(0.0f, 0.0f, 0.0f), 1.0f);
    // The current matrix would move the centre to y = 7. It stays at the origin because the list
    // is not empty, so the current value is not consulted.
    matrix.applyToBound(bound);
    expectPoint(bound.getCenter(), QxVec3f(0.0f, 0.0f, 0.0f), "identity from the list");
}

// Builds the stack's tree by hand, since setElement takes stacked elements and could not be given
// the stray keyframe. The read with two proper elements shows that the layout itself is accepted.
TEST(AnimationStack, AnEntryThatIsNotAStackedElementFailsTheRead)
{
    EngineArchive archive;
    QxRefPtr<QxStackedTranslate> element(new QxStackedTranslate());
    QxRefPtr<QxStackedMatrix> other(new QxStackedMatrix());
    QxRefPtr<QxFloatKeyframe> stray(new QxFloatKeyframe());
    auto stackOf = [&](QxObject* second) {
        QxRefPtr<QxArchiveObjectNode> stack = archive.node("QxAnimationStack");
        // The count matches the two children added below, so a wrong number of entries cannot be
        // the cause of a failed read.
        stack->addValue("nbElements", int32_t(2));
        uint32_t id = 0;
        // The cast gives both entries the type QxObject*, which the braced list needs to deduce a
        // single element type.
        for (QxObject* entry : {static_cast<QxObject*>(element.get()), second}) {
            QxRefPtr<QxArchiveNode> node = archive.toTree(entry);
            node->setName("element");
            // Trees made apart number their objects alike: distinct ids keep the entries apart.
            node->asObjectNode()->setObjectId(++id);
            stack->addChild(node);
        }
        return stack;
    };
    // The temporary reference returned by stackOf lives until the end of the full expression,
    // which keeps the tree alive while it is read.
    QxRefPtr<QxObject> read = archive.fromTree(stackOf(other.get()).get());
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<QxAnimationStack&>(*read).getElements().size(), 2u);
    EXPECT_FALSE(archive.fromTree(stackOf(stray.get()).get()));
}

// What a node's walk reads, as the batch that fetches it ahead records it: the stack and its elements, and
// nothing of a stack that was replaced without uninstall, whose callback stays on the node.
TEST(AnimationStack, TheNodesWalkDataHoldsItsStackAndElementsAndNothingOfAReplacedStack)
{
    QxSpatialTagMap tags;
    const QxSpatialTag tag = tags.getOrCreateTag("animationStack");
    QxRefPtr<QxSpatial> node(new QxSpatial());
    // Collects the node's entries afresh on each call. The array is not initialised, so count
    // starts at zero and just the entries below it are read. An entry is an encoded number, not a
    // plain pointer, and goes through walkDataAddress to become comparable.
    const auto walkData = [&node] {
        std::uintptr_t entries[126];
        std::size_t count = 0;
        node->collectWalkData(entries, count, std::size(entries));
        std::vector<const void*> addresses;
        for (std::size_t i = 0; i < count; ++i)
            addresses.push_back(QxSpatial::walkDataAddress(entries[i]));
        return addresses;
    };
    // Compares addresses without dereferencing them.
    const auto holds = [](const std::vector<const void*>& addresses, const void* object) {
        return std::find(addresses.begin(), addresses.end(), object) != addresses.end();
    };

    QxStackedElement* first[] = {new QxStackedTranslate(), new QxStackedScale()};
    first[0]->setName("position");
    first[1]->setName("scale");
    QxAnimationStack* replaced = new QxAnimationStack();
    for (QxStackedElement* element : first)
        replaced->setElement(element);
    // The test keeps no reference of its own to this stack or its elements, so it does not use
    // these pointers again once the second setContext has replaced the stack.
    node->setContext(tag, replaced);
    std::vector<const void*> addresses = walkData();
    EXPECT_TRUE(holds(addresses, replaced));
    for (QxStackedElement* element : first)
        EXPECT_TRUE(holds(addresses, element));

    QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());
    QxStackedElement* element = new QxStackedScale();
    element->setName("scale");
    stack->setElement(element);
    // The same tag is used again, so the new stack takes the place of the first one.
    node->setContext(tag, stack.get());
    addresses = walkData();
    EXPECT_TRUE(holds(addresses, stack.get()));
    EXPECT_TRUE(holds(addresses, element));
    // Each setContext added a callback and replacing the stack removed none, hence 2. The walk
    // data collected above was therefore gathered with the first stack's callback still present.
    EXPECT_EQ(node->getUpdateBoundCallbacks().size(), 2u);
}
