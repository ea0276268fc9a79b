#include "animation/QxAlarm.h"
#include "animation/QxAnimationManager.h"
#include "clock/QxClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Now is 100 s on the engine clock.
constexpr uint64_t mscNow = 100000000;

class RecordingAlarm : public QxAlarm
{
public:
    RecordingAlarm(uint64_t time, std::string name, std::vector<std::string>& fired)
        : QxAlarm(time), mName(std::move(name)), mFired(fired)
    {}

    void fire() override
    {
        mFired.push_back(mName);
        if (mThen)
            mThen();
    }

    std::string mName;
    std::vector<std::string>& mFired;
    std::function<void()> mThen;
};

class AnimationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QxClock::setSource([] { return QxClock::Time{int64_t(mscNow / 1000000), 0}; });
    }
    void TearDown() override { QxClock::setSource(nullptr); }

    QxRefPtr<RecordingAlarm> alarm(uint64_t time, const std::string& name)
    {
        return new RecordingAlarm(time, name, mFired);
    }

    std::vector<std::string> mFired;
};

} // namespace

TEST_F(AnimationManagerTest, FiresDueAlarmsInTimeOrderAndKeepsTheOthers)
{
    QxAnimationManager manager;
    QxRefPtr<RecordingAlarm> late = alarm(mscNow - 10, "late");
    QxRefPtr<RecordingAlarm> early = alarm(mscNow - 20, "early");
    QxRefPtr<RecordingAlarm> now = alarm(mscNow, "now");
    QxRefPtr<RecordingAlarm> future = alarm(mscNow + 1, "future");
    for (const auto& a : {late, now, future, early})
        manager.addRunning(a);
    manager.addRunning(late);
    manager.addRunning(nullptr);
    EXPECT_EQ(manager.size(), 4u);

    // A due alarm may schedule another one that is already due: it fires in the same update.
    QxRefPtr<RecordingAlarm> chained = alarm(mscNow - 5, "chained");
    early->mThen = [&] { manager.addRunning(chained); };
    // One that removes itself while firing is not removed twice.
    late->mThen = [&] { manager.removeRunning(late); };

    manager.update();
    EXPECT_EQ(mFired, (std::vector<std::string>{"early", "late", "chained"}));
    EXPECT_EQ(manager.size(), 2u);
    EXPECT_FALSE(early->isScheduled());
    EXPECT_FALSE(late->isScheduled());
    EXPECT_TRUE(now->isScheduled()) << "an alarm due exactly now waits";

    manager.removeRunning(future);
    manager.removeRunning(future);
    manager.removeRunning(early);
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_FALSE(future->isScheduled());

    // Alarms of equal time are distinct entries; the manager lets go of what it still holds.
    QxRefPtr<RecordingAlarm> twin = alarm(mscNow, "twin");
    manager.addRunning(twin);
    EXPECT_EQ(manager.size(), 2u);
}
