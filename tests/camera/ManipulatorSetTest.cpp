#include "support/TestEngine.h"

#include "camera/QxInputEvent.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxManipulatorSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs "<name>+" on activate, "<name>-" on deactivate and "<name>?" on configure.
class LoggingManipulator : public QxManipulator
{
public:
    LoggingManipulator(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    std::string getName() const override { return mName; }
    void configure(QxEngine::QxSceneHost*) override { mLog.push_back(mName + "?"); }
    void activate() override { mLog.push_back(mName + "+"); }
    void deactivate() override { mLog.push_back(mName + "-"); }
    bool handleEvent(QxInputEvent*) override
    {
        mLog.push_back(mName + "!");
        return true;
    }

protected:
    std::string mName;
    std::vector<std::string>& mLog;
};

// Also logs "<name>~" when deleted; the log must outlive the manipulator.
class MortalManipulator : public LoggingManipulator
{
public:
    using LoggingManipulator::LoggingManipulator;
    ~MortalManipulator() override { mLog.push_back(mName + "~"); }
};

} // namespace

TEST(ManipulatorSet, SwitchesBetweenManipulatorsOnlyWhenTheCurrentOneChanges)
{
    std::vector<std::string> log;
    QxManipulatorSet set;
    set.setManipulator(0, new LoggingManipulator("zero", log));
    set.setManipulator(1, new LoggingManipulator("one", log));
    set.setManipulator(7, new LoggingManipulator("seven", log));
    LoggingManipulator custom("custom", log);
    struct Step
    {
        const char* what;
        int index; // -1: make the custom manipulator current
        std::vector<std::string> expectedLog;
        unsigned expectedIndex;
        const char* expectedCurrent; // "" for none
    };
    const Step steps[] = {
        {"none is current at first: nothing to deactivate", 1, {"one+"}, 1, "one"},
        {"the current index again changes nothing", 1, {}, 1, "one"},
        {"another slot: the current one is deactivated first", 0, {"one-", "zero+"}, 0, "zero"},
        {"indices above 6 are ignored", 7, {}, 0, "zero"},
        {"an empty slot leaves none current", 3, {"zero-"}, 3, ""},
        {"a custom manipulator", -1, {"custom+"}, 8, "custom"},
        {"a custom manipulator stays active when a slot takes over", 1, {"one+"}, 1, "one"},
    };
    for (const Step& step : steps) {
        log.clear();
        if (step.index < 0)
            set.setCustomManipulator(&custom);
        else
            set.setCurrentManipulator(static_cast<unsigned>(step.index));
        EXPECT_EQ(log, step.expectedLog) << step.what;
        EXPECT_EQ(set.getCurrentIndex(), step.expectedIndex) << step.what;
        QxManipulator* current = set.getCurrentManipulator();
        EXPECT_EQ(current ? current->getName() : "", step.expectedCurrent) << step.what;
    }
    EXPECT_EQ(set.getManipulator(7), nullptr);
    EXPECT_EQ(set.getManipulator(0)->getName(), "zero");
}

TEST(ManipulatorSet, EveryManipulatorReadsItsSettingsWhenADatasetIsSetUp)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    std::vector<std::string> log;
    QxManipulatorSet& set = engine.context().getManipulatorSet();
    set.setManipulator(2, new LoggingManipulator("two", log));
    set.setManipulator(5, new LoggingManipulator("five", log));
    set.setCurrentManipulator(5);
    EXPECT_EQ(engine.context().getManipulatorManager()->getCurrentManipulator()->getName(), "five");
    log.clear();
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"two?", "five?"}));
}

// After a flight the manipulator it started from is current again as the custom manipulator (index 8) while
// it still sits in its slot. Replacing that slot's manipulator then replaces the current one: the new one
// takes over (current, active, handed the events), and nothing is left pointing at the one deleted.
TEST(ManipulatorSet, ReplacingASlotsManipulatorThatIsCurrentAsTheCustomOneHandsOverToTheNewOne)
{
    std::vector<std::string> log;
    QxManipulatorSet set;
    set.setManipulator(0, new MortalManipulator("zero", log));
    set.setManipulator(1, new MortalManipulator("one", log));
    set.setCurrentManipulator(0);
    QxManipulator* zero = set.getManipulator(0u);
    // As a flight hands back.
    zero->activate();
    set.setCustomManipulator(zero);
    ASSERT_EQ(set.getCurrentIndex(), QxManipulatorSet::mscCustomIndex);

    struct Step
    {
        const char* what;
        unsigned slot;
        const char* name; // nullptr: the slot's own manipulator again
        std::vector<std::string> expectedLog;
        unsigned expectedIndex;
        const char* expectedCurrent;
    };
    const Step steps[] = {
        {"another slot changes nothing of the current one", 1, "uno", {"one~"}, 8, "zero"},
        {"the current one's slot", 0, "fresh", {"zero-", "zero~", "fresh+"}, 0, "fresh"},
        {"the slot's own manipulator again is kept, not deleted", 0, nullptr, {}, 0, "fresh"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QxManipulator* before = set.getCurrentManipulator();
        QxManipulator* replaced = set.getManipulator(step.slot);
        log.clear();
        set.setManipulator(step.slot, step.name ? new MortalManipulator(step.name, log) : replaced);
        EXPECT_EQ(log, step.expectedLog);
        EXPECT_EQ(set.getCurrentIndex(), step.expectedIndex);
        QxManipulator* current = set.getCurrentManipulator();
        // The manipulator deleted must not be reached again.
        if (step.name && replaced == before) {
            ASSERT_NE(current, before);
        }
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->getName(), step.expectedCurrent);
        ASSERT_NE(set.getManipulator(step.slot), nullptr);
        EXPECT_EQ(set.getManipulator(step.slot)->getName(), step.name ? step.name : step.expectedCurrent);
    }
    log.clear();
    QxRefPtr<QxInputEvent> event(new QxInputEvent(QxInputEvent::eUpdate));
    EXPECT_TRUE(set.handleEvent(event.get()));
    EXPECT_EQ(log, std::vector<std::string>{"fresh!"});
}

// A manipulator is owned by one slot at a time: handing a set one that another slot owns moves it (it is
// deleted once, with the set, and stays current when it was), and a refused index leaves it where it is.
TEST(ManipulatorSet, AManipulatorAnotherSlotOwnsMovesInsteadOfBeingOwnedTwice)
{
    std::vector<std::string> log;
    {
        QxManipulatorSet set;
        set.setManipulator(0, new MortalManipulator("zero", log));
        set.setManipulator(1, new MortalManipulator("one", log));
        set.setCurrentManipulator(0);
        QxManipulator* zero = set.getManipulator(0u);
        QxManipulator* one = set.getManipulator(1u);
        log.clear();

        set.setManipulator(2, zero);
        EXPECT_EQ(log, std::vector<std::string>{}) << "moved, not deleted, deactivated or activated again";
        EXPECT_EQ(set.getManipulator(0u), nullptr);
        EXPECT_EQ(set.getManipulator(2u), zero);
        EXPECT_EQ(set.getCurrentIndex(), 2u);
        EXPECT_EQ(set.getCurrentManipulator(), zero);

        set.setManipulator(7, one);
        EXPECT_EQ(log, std::vector<std::string>{}) << "a refused index deletes nothing a slot owns";
        EXPECT_EQ(set.getManipulator(1u), one);

        set.setManipulator(2, one);
        EXPECT_EQ(log, (std::vector<std::string>{"zero-", "zero~", "one+"}));
        EXPECT_EQ(set.getManipulator(1u), nullptr);
        EXPECT_EQ(set.getCurrentManipulator(), one);
        log.clear();
    }
    EXPECT_EQ(log, std::vector<std::string>{"one~"}) << "each manipulator deleted once";
}
