#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIEngine.h"
#include "application/QxManipulatorFactory.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxManipulatorSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Counts how often the set switches it on and off.
class CountingManipulator : public QxManipulator
{
public:
    std::string getName() const override { return "counting"; }
    void configure(QxEngine::QxSceneHost*) override {}
    void activate() override { ++mActivations; }
    void deactivate() override { ++mDeactivations; }

    int mActivations = 0;
    int mDeactivations = 0;
};

struct Application
{
    std::unique_ptr<QxApplication::QxIApplication> mApplication{
        QxApplication::QxIApplication::createApplicationNOHEAD()};

    QxManipulatorFactory& factory() { return *mApplication->getManipulatorFactory(); }
    QxManipulatorSet& set()
    {
        return static_cast<QxEngine::QxEngineContextImpl*>(mApplication->getEngineContext())->getManipulatorSet();
    }
};

} // namespace

// The application makes the six standard manipulators in their slots and starts on "3D"; the factory and the
// engine context's set answer the same names, and an unknown name changes nothing.
TEST(ManipulatorManager, TheApplicationsManipulatorsAreFoundAndSelectedByName)
{
    Application app;
    QxManipulatorFactory& factory = app.factory();
    QxManipulatorSet& set = app.set();
    EXPECT_EQ(factory.getCurrentManipulatorName(), "3D");
    EXPECT_EQ(set.getCurrentIndex(), 1u);

    struct Case
    {
        const char* name;
        unsigned slot;
        const char* ownName;
    };
    const Case cases[] = {
        {"Old2D", 0, "Old2D"},
        {"3D", 1, "2D5"},
        {"2D", 2, "2D"},
        {"animation", 4, "Animation"},
        {"simpleTrackball", 5, "QxSimpleTrackballManipulator"},
        {"simpleGesture", 6, "QxSimpleGestureManipulator"},
    };
    for (const Case& c : cases) {
        QxManipulator* manipulator = factory.getManipulator(c.name);
        ASSERT_NE(manipulator, nullptr) << c.name;
        EXPECT_EQ(manipulator, set.getManipulator(c.slot)) << c.name;
        EXPECT_EQ(manipulator, set.getManipulator(std::string(c.name))) << c.name;
        EXPECT_EQ(manipulator->getName(), c.ownName) << c.name;
        EXPECT_TRUE(set.selectManipulator(c.name)) << c.name;
        EXPECT_EQ(set.getCurrentIndex(), c.slot) << c.name;
        EXPECT_EQ(factory.getCurrentManipulator(), manipulator) << c.name;
        EXPECT_EQ(factory.getCurrentManipulatorName(), c.name) << c.name;
        EXPECT_EQ(set.getCurrentManipulatorName(), c.name) << c.name;
    }
    EXPECT_EQ(set.getManipulator(3), nullptr);
    set.setCurrentManipulator(3);
    EXPECT_EQ(factory.getCurrentManipulatorName(), "");

    // Names are exact, and a manipulator's own name is not a registered one.
    factory.selectManipulator("2D");
    for (const char* unknown : {"foo", "3d", "2D5", "Animation", ""}) {
        EXPECT_EQ(factory.getManipulator(unknown), nullptr) << unknown;
        EXPECT_FALSE(factory.selectManipulator(unknown)) << unknown;
        EXPECT_EQ(factory.getCurrentManipulatorName(), "2D") << unknown;
    }
    QxEngine::QxIEngine& engine = *app.mApplication->getEngine();
    EXPECT_EQ(engine.getLastError(), 200);
    EXPECT_EQ(engine.getErrorString(200),
              "QxIManipulatorManager::selectManipulator: Cannot find the specified manipulator.");
}

// Selecting the current manipulator does not switch it off and on; after a custom manipulator (a flight's)
// the name is empty, and selecting "3D" again switches the first-person slot on without switching the custom
// one off, whose hand-back is its own.
TEST(ManipulatorManager, SelectionSwitchesOnlyWhenTheSlotChanges)
{
    Application app;
    QxManipulatorFactory& factory = app.factory();
    auto* firstPerson = new CountingManipulator;
    app.set().setManipulator(1, firstPerson);
    ASSERT_EQ(firstPerson->mActivations, 1);

    EXPECT_TRUE(factory.selectManipulator("3D"));
    EXPECT_EQ(firstPerson->mActivations, 1);
    EXPECT_EQ(firstPerson->mDeactivations, 0);

    CountingManipulator flight;
    app.set().setCustomManipulator(&flight);
    EXPECT_EQ(firstPerson->mDeactivations, 1);
    EXPECT_EQ(factory.getCurrentManipulatorName(), "");
    EXPECT_TRUE(factory.selectManipulator("3D"));
    EXPECT_EQ(firstPerson->mActivations, 2);
    EXPECT_EQ(flight.mDeactivations, 0);
    EXPECT_EQ(factory.getCurrentManipulatorName(), "3D");
    EXPECT_EQ(factory.getCurrentManipulator(), firstPerson);
}

// Without a factory the set knows no names.
TEST(ManipulatorManager, ASetWithoutAFactoryKnowsNoNames)
{
    QxManipulatorSet set;
    EXPECT_FALSE(set.selectManipulator("3D"));
    EXPECT_EQ(set.getCurrentManipulatorName(), "");
    EXPECT_EQ(set.getManipulator(std::string("3D")), nullptr);
}
