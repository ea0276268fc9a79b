#include "scene/QxNode.h"
#include "threads/QxThreadRole.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs the action on a new thread that has marked itself a load thread.
template <class Action> void onLoadThread(Action action)
{
    std::thread thread([&] {
        QxThreadRole::markLoadThread();
        action();
    });
    thread.join();
}

} // namespace

TEST(ThreadRule, LoadThreadsBuildNewSubtreesButNeverChangeTheLiveScene)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the thread rule is an assertion of debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(QxThreadRole::isLoadThread());

    // A tile built on a load thread, away from the live scene, is fine.
    QxRefPtr<QxNode> tile(new QxNode());
    onLoadThread([&] {
        QxRefPtr<QxNode> group(new QxNode());
        EXPECT_EQ(tile->addChild(group.get()), 0);
        EXPECT_EQ(group->addChild(new QxNode()), 0);
    });

    QxRefPtr<QxNode> root(new QxNode());
    root->setLiveSceneRoot(true);
    QxRefPtr<QxNode> floor(new QxNode());
    root->addChild(floor.get());
    EXPECT_TRUE(floor->isInLiveScene());
    EXPECT_FALSE(tile->isInLiveScene());
    EXPECT_DEATH(onLoadThread([&] { floor->addChild(new QxNode()); }),
                 "live scene graph changed on a load thread");
    EXPECT_DEATH(onLoadThread([&] { root->removeChildAt(0); }), "live scene graph changed on a load thread");
    // The main thread attaches what the load thread built.
    EXPECT_EQ(floor->addChild(tile.get()), 0);
#endif
}
