/*
 * Checks two parts of camera animation: a cloned keyframe list must hold separate keyframes in the
 * same order, and a channel lookup must return the first match.
 */
#include "camera/QxAnimationChannel.h"
#include "camera/QxEngineAnimation.h"
#include "camera/QxVec3CubicBezierKeyframeContainer.h"
#include "camera/QxVec3KeyframeContainer.h"

#include <gtest/gtest.h>

TEST(KeyframeContainer, CloneCopiesEveryKeyframeInOrderWithoutSharingThem)
{
    QxRefPtr<QxVec3CubicBezierKeyframeContainer> source = new QxVec3CubicBezierKeyframeContainer;
    // The times fall, so a list sorted by time would put 0.5 in front; the last check needs 2.0
    // there.
    for (float time : {2.0f, 0.5f}) {
        QxVec3CubicBezierKeyframe* keyframe = new QxVec3CubicBezierKeyframe;
        keyframe->setTime(time);
        keyframe->getBezier().setValue(QxVec3f(time, 0.0f, 0.0f));
        keyframe->getBezier().setIn(QxVec3f(0.0f, time, 0.0f));
        keyframe->getBezier().setOut(QxVec3f(0.0f, 0.0f, time));
        source->append(keyframe);
    }
    // A null entry counts as a keyframe, so the copy must hold 3 entries, not 2.
    source->append(nullptr);

    QxRefPtr<QxKeyframeContainer> cloned = source->clone();
    // Has to stop the test on a mismatch, since static_cast does not check the type.
    ASSERT_EQ(cloned->getType(), QxVec3CubicBezierKeyframeContainer::classType());
    auto* copy = static_cast<QxVec3CubicBezierKeyframeContainer*>(cloned.get());
    ASSERT_EQ(copy->getNbKeyframes(), 3u);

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
    // The loop stops after two steps because the third entry is null and has no time to read; c
    // now stands on it.
    EXPECT_EQ(c->get(), nullptr);

    copy->getKeyframes().front()->getBezier().setValue(QxVec3f(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(source->getKeyframes().front()->getBezier().getValue(), QxVec3f(2.0f, 0.0f, 0.0f));
}

TEST(EngineAnimation, FindsTheFirstChannelMatchingNodeAndTarget)
{
    QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
    QxRefPtr<QxVec3KeyframeContainer> first = new QxVec3KeyframeContainer;
    animation->addChannel("", "position", first.get());
    animation->addChannel("", "position", new QxVec3KeyframeContainer);
    animation->addChannel("child", "scale", nullptr);

    ASSERT_NE(animation->findChannel("", "position"), nullptr);
    EXPECT_EQ(animation->findChannel("", "position")->getFunctor(), first.get());
    EXPECT_NE(animation->findChannel("child", "scale"), nullptr);
    // Node and target must match on the same channel: both names occur, but in different channels.
    EXPECT_EQ(animation->findChannel("child", "position"), nullptr);
    EXPECT_EQ(animation->getChannels().size(), 3u);
}
