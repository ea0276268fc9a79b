/*
 * Checks what keyframe containers compute from their keyframes, how independent a clone is of its
 * source, how an animation looks up its channels, and what survives an archive. Containers are
 * filled through append, then asked for an interpolated value with evaluate or for the stored
 * values with getValues, which a bound target passes on. Keyframes are reference-counted objects,
 * so addresses are compared as well as contents: a clone must have its own, while two containers
 * that shared a keyframe must share one again after reading. Two tests append times out of order,
 * because insertion order has to be kept.
 */
#include "support/EngineArchive.h"

#include "animation/QxAnimationChannel.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxFloatAnimationTarget.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"
#include "keyframes/QxFloatKeyframeContainer.h"
#include "keyframes/QxQuatKeyframeContainer.h"
#include "keyframes/QxVec3CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "keyframes/QxVec4KeyframeContainer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A float container of (time, value) keyframes, in the order given.
QxRefPtr<QxFloatKeyframeContainer> floats(const std::vector<std::pair<float, float>>& keyframes)
{
    // An empty list gives a container without keyframes, which the first test uses to check that
    // nothing is listed.
    QxRefPtr<QxFloatKeyframeContainer> container(new QxFloatKeyframeContainer());
    for (const auto& [time, value] : keyframes) {
        QxFloatKeyframe* keyframe = new QxFloatKeyframe();
        keyframe->setTime(time);
        keyframe->setValue(value);
        container->append(keyframe);
    }
    return container;
}

// Control values are passed as in, then out. The result is a raw pointer to which nothing holds a
// reference yet, so callers hand it straight to append.
QxFloatCubicBezierKeyframe* bezierKeyframe(float time, float value, float in, float out)
{
    QxFloatCubicBezierKeyframe* keyframe = new QxFloatCubicBezierKeyframe();
    keyframe->setTime(time);
    keyframe->getBezier().setValue(value);
    keyframe->getBezier().setIn(in);
    keyframe->getBezier().setOut(out);
    return keyframe;
}

// Stores the quaternion exactly as given, without normalising it; the lone-keyframe check below
// depends on that.
QxQuatKeyframe* quatKeyframe(float time, const QxQuatf& value)
{
    QxQuatKeyframe* keyframe = new QxQuatKeyframe();
    keyframe->setTime(time);
    keyframe->setValue(value);
    return keyframe;
}

} // namespace

// What a lone keyframe gives, what a container lists for the bounds of its target, and the parts of a
// segment the walk's own test leaves out: the later keyframe's control values and a rotation's halfway point.
TEST(KeyframeContainer, LoneKeyframesListedValuesAndSegmentEnds)
{
    // The times fall before, on and after the keyframe at 1. With no second keyframe to
    // interpolate towards, each gives its value, 5.
    for (float time : {-3.0f, 1.0f, 7.0f})
        EXPECT_EQ(floats({{1, 5}})->evaluate(time).mWords[0], 5.0f) << time;
    EXPECT_TRUE(floats({})->getValues().empty());

    // The last keyframe's control values are never used, and only values are listed.
    QxRefPtr<QxFloatCubicBezierKeyframeContainer> curve(new QxFloatCubicBezierKeyframeContainer());
    // Control values at one third and two thirds make the curve from 0 to 1 a straight line, so
    // the result equals the time. At 0.25 the terms are 0.140625 + 0.09375 + 0.015625 = 0.25. If
    // the later keyframe's 50 and -50 took part, the result would be far off.
    curve->append(bezierKeyframe(0.0f, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f));
    curve->append(bezierKeyframe(1.0f, 1.0f, 50.0f, -50.0f));
    EXPECT_NEAR(curve->evaluate(0.25f).mWords[0], 0.25f, 1e-6f);
    EXPECT_EQ(curve->evaluate(1.0f).mWords[0], 1.0f);
    // Two entries, one for each keyframe: control values in the list would raise the size and
    // widen the bounds derived from it.
    const std::list<QxAnimationValue> listed = curve->getValues();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed.front().mKind, QxAnimationValue::eFloat);
    EXPECT_EQ(listed.front().mWords[0], 0.0f);
    EXPECT_EQ(listed.back().mWords[0], 1.0f);
    // A target the container drives bounds its node with these values.
    QxRefPtr<QxFloatAnimationTarget> target(new QxFloatAnimationTarget());
    // Binding is what fills the target's list. Binding null has to empty it again, or the node
    // would still be bounded by values of a container that no longer drives it.
    target->bindFunctor(curve.get());
    ASSERT_EQ(target->getValues().size(), 2u);
    EXPECT_EQ(target->getValues().back().mWords[0], 1.0f);
    target->bindFunctor(nullptr);
    EXPECT_TRUE(target->getValues().empty());

    // Halfway from the identity to a turn of 1 radian is a turn of 0.5 radian.
    const QxVec3f z(0.0f, 0.0f, 1.0f);
    QxRefPtr<QxQuatKeyframeContainer> turn(new QxQuatKeyframeContainer());
    turn->append(quatKeyframe(0.0f, QxQuatf()));
    turn->append(quatKeyframe(2.0f, QxQuatf::fromAxisAngle(z, 1.0f)));
    // Time 1 is the middle of the segment from 0 to 2. The expected w is cos(0.25), about 0.969. A
    // plain average of the two quaternions has w of about 0.939 and fails the tolerance, so the
    // result has to be of unit length.
    const QxAnimationValue half = turn->evaluate(1.0f);
    const QxQuatf expected = QxQuatf::fromAxisAngle(z, 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(half.mWords[i], expected[i], 1e-5f) << i;

    // A lone keyframe shorter than a unit quaternion gives its rotation; its listed value is as stored.
    QxRefPtr<QxQuatKeyframeContainer> lone(new QxQuatKeyframeContainer());
    lone->append(quatKeyframe(0.0f, QxQuatf(0.0f, 0.0f, 0.0f, 0.5f)));
    EXPECT_NEAR(lone->evaluate(3.0f).mWords[3], 1.0f, 1e-6f);
    EXPECT_EQ(lone->getValues().front().mWords[3], 0.5f);
}

// A clone has to be deep: new keyframes with equal contents, in the source's order, and null
// entries kept as null.
TEST(KeyframeContainer, CloneCopiesEveryKeyframeInOrderWithoutSharingThem)
{
    QxRefPtr<QxVec3CubicBezierKeyframeContainer> source = new QxVec3CubicBezierKeyframeContainer;
    // The later time comes first, so a clone that sorted its keyframes would fail. Value, in and
    // out each use a different axis, so swapped fields show up: time 2 gives (2, 0, 0), (0, 2, 0)
    // and (0, 0, 2).
    for (float time : {2.0f, 0.5f}) {
        QxVec3CubicBezierKeyframe* keyframe = new QxVec3CubicBezierKeyframe;
        keyframe->setTime(time);
        keyframe->getBezier().setValue(QxVec3f(time, 0.0f, 0.0f));
        keyframe->getBezier().setIn(QxVec3f(0.0f, time, 0.0f));
        keyframe->getBezier().setOut(QxVec3f(0.0f, 0.0f, time));
        source->append(keyframe);
    }
    // A null entry is accepted and counts as a keyframe, hence the 3 expected below. Cloning must
    // carry it over without dereferencing it.
    source->append(nullptr);

    QxRefPtr<QxKeyframeContainer> cloned = source->clone();
    // The static_cast below checks nothing itself, so the type is asserted first and a mismatch
    // ends the test.
    ASSERT_EQ(cloned->getType(), QxVec3CubicBezierKeyframeContainer::classType());
    auto* copy = static_cast<QxVec3CubicBezierKeyframeContainer*>(cloned.get());
    ASSERT_EQ(copy->getNbKeyframes(), 3u);

    // Both iterators advance together over the two real keyframes. The loop stops at 2 because the
    // third entry is null; c is then left on that entry for the check after the loop.
    auto s = source->getKeyframes().begin();
    auto c = copy->getKeyframes().begin();
    for (int i = 0; i < 2; ++i, ++s, ++c) {
        ASSERT_NE(c->get(), s->get());
        EXPECT_EQ((*c)->getTime(), (*s)->getTime());
        EXPECT_NE(&(*c)->getBezier(), &(*s)->getBezier());
        EXPECT_EQ((*c)->getBezier().getValue(), (*s)->getBezier().getValue());
        EXPECT_EQ((*c)->getBezier().getIn(), (*s)->getBezier().getIn());
        EXPECT_EQ((*c)->getBezier().getOut(), (*s)->getBezier().getOut());
    }
    EXPECT_EQ(c->get(), nullptr);

    // Writes through the copy and reads the source: its first value must still be the (2, 0, 0)
    // set for time 2.
    copy->getKeyframes().front()->getBezier().setValue(QxVec3f(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(source->getKeyframes().front()->getBezier().getValue(), QxVec3f(2.0f, 0.0f, 0.0f));
}

// A lookup needs both names to match, and among duplicates the channel added first wins.
TEST(EngineAnimation, FindsTheFirstChannelMatchingNodeAndTarget)
{
    QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
    QxRefPtr<QxVec3KeyframeContainer> first = new QxVec3KeyframeContainer;
    animation->addChannel("", "position", first.get());
    animation->addChannel("", "position", new QxVec3KeyframeContainer);
    // A channel without a functor can still be found, since the lookup returns the channel and not
    // what drives it.
    animation->addChannel("child", "scale", nullptr);

    ASSERT_NE(animation->findChannel("", "position"), nullptr);
    EXPECT_EQ(animation->findChannel("", "position")->getFunctor(), first.get());
    EXPECT_NE(animation->findChannel("child", "scale"), nullptr);
    // The node "child" and the target "position" both occur, but in different channels, so the
    // pair has no match. The size of 3 below shows that the duplicate was kept rather than merged.
    EXPECT_EQ(animation->findChannel("child", "position"), nullptr);
    EXPECT_EQ(animation->getChannels().size(), 3u);
}

// Two containers of one animation share a keyframe: it is written once and read back as one object.
TEST(KeyframeContainer, ArchivesKeepOrderValuesAndSharedKeyframes)
{
    QxRefPtr<QxVec4KeyframeContainer> colours(new QxVec4KeyframeContainer());
    for (float time : {2.0f, 0.5f}) {
        QxVec4Keyframe* keyframe = new QxVec4Keyframe();
        keyframe->setTime(time);
        keyframe->setValue(QxVec4f(time, 0.25f, 0.5f, 1.0f));
        colours->append(keyframe);
    }
    QxRefPtr<QxFloatKeyframeContainer> first = floats({{0, 1}, {1, 2}});
    QxRefPtr<QxFloatKeyframeContainer> second(new QxFloatKeyframeContainer());
    // Appends the very object that ends the first container, time 1 and value 2, not a copy of it.
    second->append(first->getKeyframes().back().get());
    QxRefPtr<QxEngineAnimation> animation(new QxEngineAnimation());
    // An animation without a length is refused when read back.
    animation->setDuration(2.0f);
    animation->addChannel("", "alpha", first.get());
    animation->addChannel("", "scale", second.get());
    animation->addChannel("", "diffuse", colours.get());

    EngineArchive archive;
    // Four floats are archived as colours.
    QxRefPtr<QxArchiveNode> tree = archive.toTree(colours->getKeyframes().front().get());
    ASSERT_TRUE(tree && tree->asObjectNode()->getChild(1));
    EXPECT_EQ(tree->asObjectNode()->getChild(1)->getName(), "value");
    EXPECT_EQ(tree->asObjectNode()->getChild(1)->getTypeName(), "Color");

    // Both formats must pass the same checks; the trace names the format in a failure message.
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        QxRefPtr<QxObject> read = xml ? archive.readXml(archive.writeXml(animation.get()))
                                      : archive.readBinary(archive.writeBinary(animation.get()));
        ASSERT_TRUE(read && read->getType() == QxEngineAnimation::classType());
        // The lists below are references into the object that was read, so read has to stay alive
        // until the end of the loop body.
        const auto& channels = static_cast<QxEngineAnimation&>(*read).getChannels();
        ASSERT_EQ(channels.size(), 3u);
        auto channel = channels.begin();
        // The casts rely on channels coming back in the order they were added: alpha and scale
        // hold floats, diffuse holds four-component vectors.
        const auto& a = static_cast<QxFloatKeyframeContainer*>((*channel++)->getFunctor())->getKeyframes();
        const auto& b = static_cast<QxFloatKeyframeContainer*>((*channel++)->getFunctor())->getKeyframes();
        const auto& c = static_cast<QxVec4KeyframeContainer*>((*channel)->getFunctor())->getKeyframes();
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 1u);
        // Compares addresses: two separate keyframes with equal contents would fail here.
        EXPECT_EQ(a.back().get(), b.front().get());
        EXPECT_EQ(a.back()->getTime(), 1.0f);
        EXPECT_EQ(a.back()->getValue(), 2.0f);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_EQ(c.front()->getTime(), 2.0f);
        EXPECT_EQ(c.front()->getValue(), QxVec4f(2.0f, 0.25f, 0.5f, 1.0f));
        EXPECT_EQ(c.back()->getTime(), 0.5f);
    }
}

// A type mismatch anywhere in the tree makes the whole read return null. The reads at the end use
// the same layouts with matching types and succeed, so the failures above them come from the types
// alone.
TEST(KeyframeContainer, ArchivedValuesAndKeyframesOfAnotherTypeFailTheRead)
{
    EngineArchive archive;
    QxRefPtr<QxVec3Keyframe> stray(new QxVec3Keyframe());

    // A float container holding a three-float keyframe.
    QxRefPtr<QxArchiveObjectNode> container = archive.node("QxFloatKeyframeContainer");
    container->addValue("nbKeyframes", int32_t(1));
    QxRefPtr<QxArchiveNode> keyframe = archive.toTree(stray.get());
    // This node is added again, unchanged, to a three-float container at the end of the test,
    // where it is accepted.
    keyframe->setName("keyframe");
    container->addChild(keyframe);
    EXPECT_FALSE(archive.fromTree(container.get()));

    // A float keyframe holding three floats.
    QxRefPtr<QxArchiveObjectNode> wrongValue = archive.node("QxFloatKeyframe");
    wrongValue->addValue("time", 0.5f);
    wrongValue->addValue("value", QxVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(archive.fromTree(wrongValue.get()));

    // The same layouts with the right types read.
    QxRefPtr<QxArchiveObjectNode> rightValue = archive.node("QxFloatKeyframe");
    rightValue->addValue("time", 0.5f);
    rightValue->addValue("value", 4.0f);
    QxRefPtr<QxObject> read = archive.fromTree(rightValue.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<QxFloatKeyframe&>(*read).getValue(), 4.0f);
    QxRefPtr<QxArchiveObjectNode> vectors = archive.node("QxVec3KeyframeContainer");
    vectors->addValue("nbKeyframes", int32_t(1));
    vectors->addChild(keyframe);
    EXPECT_TRUE(archive.fromTree(vectors.get()));
}
