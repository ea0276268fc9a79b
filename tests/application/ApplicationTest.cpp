/*
 * Builds applications, most of them with the no-display renderer, and checks what they make, hand
 * out and destroy while configurations come and go. ApplicationFixture owns a temporary folder and
 * an application; ModuleFactories swaps the static module factories of QxApplicationImpl for ones
 * that write to event lists. A test registers its factories first, then calls configure(), which
 * asks them for modules, and then loadDataset(), which hands the layers to the map module and
 * picks the initial mode. The factories are shared by the whole process, so a test that registers
 * its own puts the engine's back with null. What the engine logs is read by capturing stdout
 * around the calls.
 */
#include "support/TestEngine.h"

#include "application/QxApplicationImpl.h"
#include "application/QxDefaultMode.h"
#include "application/QxI3DModule.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "application/QxManipulatorFactory.h"
#include "map/QxBundleDatabase.h"
#include "modes/QxModeHandler.h"
#include "modes/QxModeManager.h"
#include "routing/QxINavigationModule.h"
#include "scene/QxEngineLayer.h"
#include "support/FakeMapModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Impl = QxApplication::QxApplicationImpl;

// A stand-in map module that records the layers it is handed and says when it is deleted.
class RecordedMapModule : public FakeMapModule
{
public:
    // The list is held by reference and the destructor still writes to it, so it has to outlive
    // the module.
    explicit RecordedMapModule(std::vector<std::string>& events) : mEvents(events) {}
    // Recorded by the object itself, which tells a real deletion from a deleter that was merely
    // called.
    ~RecordedMapModule() override { mEvents.push_back("map deleted"); }
    // Keeps the name instead of the pointer, so the record can be read whatever becomes of the
    // layer.
    void attachLayer(QxEngine::QxLayer* layer) override { mLayers.push_back(layer->getName()); }

    std::vector<std::string>& mEvents;
    // In the order of attachment, which is compared with the order of the layers in the
    // configuration.
    std::vector<std::string> mLayers;
};

// A stand-in 3D module.
class Recorded3DModule : public QxI3DModule
{
public:
    // Returns a reference to the member, so the name is valid as long as the module is.
    const std::string& getName() const override { return mName; }
    Qx3DModule::QxModelManager* getModelManager() override { return nullptr; }

    // Differs from "3D" on purpose of the lookup: getModule("3D") still finds this module, so the
    // key is not the module's own name.
    std::string mName = "stand-in 3D";
};

// Registers, for one test, factories of the bundle database (the engine's own, made and deleted with a
// record), the map module and the 3D module (stand-ins), each recording what it makes and deletes.
class ModuleFactories
{
public:
    // The lambdas, and the deleters they hand out, capture this object. Declare it before the
    // ApplicationFixture, so that it is destroyed after the application and the last "destroy"
    // entries still have a list to go to.
    ModuleFactories()
    {
        Impl::setBundleDatabaseFactory([this](Impl& application) {
            mEvents.push_back("create database");
            // The database is built on the viewer of the application that asks, so this factory
            // uses its argument where the other two ignore it.
            return Impl::ModulePtr<QxBundleDatabase>(
                new QxBundleDatabase(application.getEngineContext()->getViewer()),
                [this](QxBundleDatabase* database) {
                    mEvents.push_back("destroy database");
                    delete database;
                });
        });
        Impl::setMapModuleFactory([this](Impl&) {
            mEvents.push_back("create map");
            // The module writes its own deletion to mDeletions, which keeps mEvents to one entry
            // for a creation and one for a destruction.
            return Impl::ModulePtr<QxIMapModule>(new RecordedMapModule(mDeletions), [this](QxIMapModule* module) {
                mEvents.push_back("destroy map");
                delete module;
            });
        });
        Impl::set3DModuleFactory([this](Impl&) {
            mEvents.push_back("create 3D");
            return Impl::ModulePtr<QxI3DModule>(new Recorded3DModule(), [this](QxI3DModule* module) {
                mEvents.push_back("destroy 3D");
                delete module;
            });
        });
    }
    // Null brings the engine's own factories back for the tests that follow. Modules made earlier
    // are not affected, since their deleters travel with them.
    ~ModuleFactories()
    {
        Impl::setBundleDatabaseFactory(nullptr);
        Impl::setMapModuleFactory(nullptr);
        Impl::set3DModuleFactory(nullptr);
    }

    // One list for all three modules, so that their order relative to each other can be compared
    // too.
    std::vector<std::string> mEvents;
    std::vector<std::string> mDeletions;
};

// An application of the no-display renderer with a configuration of the given body.
class ApplicationFixture
{
public:
    ApplicationFixture()
    {
        // The factory returns the interface, while the tests need calls of the implementation such
        // as getEngineImpl(). The cast is unchecked and relies on the factory making a
        // QxApplicationImpl.
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        // Has to be registered before a dataset is loaded, because that is when layers of this
        // type look for their loader.
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
    }
    // Returns the viewer's result, 0 on success. The file name is the same each time, so a second
    // call writes over the first configuration.
    int configure(const std::string& body)
    {
        return viewer().setupFromConfiguration(mDir.write("qx_config.xml", "<qxconfig>" + body + "</qxconfig>"), 0,
                                               "");
    }
    // Goes through mApplication at each call, so neither this nor modes() may be used once a test
    // has reset the application.
    QxEngine::QxViewer& viewer() { return *mApplication->getEngineContext()->getViewer(); }
    QxEngine::QxModeManager& modes() { return *mApplication->getEngineContext()->getModeManager(); }

    // Declared before the application and therefore removed after it, so the files are still there
    // while the application shuts down.
    TempDir mDir;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
};

// The two layer names, in this order, are what the map module is expected to receive.
const std::string sOneDataset = "<datasets>" + datasetsXml({{"first", {"floors", "roofs"}}}) + "</datasets>";

} // namespace

// A factory whose renderer is not built in answers null instead of an application that cannot
// draw. The table calls the factories through plain function pointers; the Vulkan one takes an
// argument and is wrapped in a lambda without captures, which converts to such a pointer.
TEST(Application, FactoriesMakeApplicationsOnlyForBuiltInRenderers)
{
    using QxApplication::QxIApplication;
    struct Case
    {
        const char* what;
        QxIApplication* (*create)();
        bool made;
    };
    const Case cases[] = {
        {"no display", &QxIApplication::createApplicationNOHEAD, true},
        {"desktop OpenGL", &QxIApplication::createApplicationOGL, false},
        {"OpenGL ES 1", &QxIApplication::createApplicationOGLES1, false},
        {"OpenGL ES 2", &QxIApplication::createApplicationOGLES2, true},
        {"Vulkan", [] { return QxIApplication::createApplicationVulkan(nullptr); }, true},
    };
    for (const Case& c : cases) {
        // A null result is held as well as an application, so the refused renderers need no path
        // of their own.
        std::unique_ptr<QxIApplication> application(c.create());
        EXPECT_EQ(application != nullptr, c.made) << c.what;
        if (application) {
            EXPECT_NE(application->getEngine(), nullptr) << c.what;
            EXPECT_NE(application->getManipulatorFactory(), nullptr) << c.what;
            // Modules come with a configuration; an application that has loaded none answers null
            // for the map.
            EXPECT_EQ(application->getModuleProvider()->getModule("Map"), nullptr) << c.what;
        }
    }
}

// Loads and unloads twice with the same application. The second round would show a module or a
// pointer left behind by the first.
TEST(Application, ModulesLiveWhileAConfigurationIsLoaded)
{
    ModuleFactories factories;
    ApplicationFixture fixture;
    QxApplication::QxApplicationImpl& application = *fixture.mApplication;
    EXPECT_EQ(application.getMapModule(), nullptr);
    EXPECT_EQ(application.getBundleDatabase(), nullptr);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Drops the "destroy" entries of the previous round, so the comparison below sees this
        // round's creations alone.
        factories.mEvents.clear();
        testing::internal::CaptureStdout();
        ASSERT_EQ(fixture.configure(sOneDataset), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        // The database is made before the map and 3D modules, and by the check after unloading it
        // also goes after them.
        EXPECT_EQ(factories.mEvents, (std::vector<std::string>{"create database", "create map", "create 3D"}));
        // Routing and navigation are the engine's own modules, as the map and 3D modules are.
        EXPECT_EQ(log.find("Module not available: Routing"), std::string::npos) << log;
        EXPECT_EQ(log.find("Module not available: Navigation"), std::string::npos) << log;
        ASSERT_NE(application.getNavigationModule(), nullptr);
        EXPECT_EQ(application.getModule("Navigation"), static_cast<void*>(application.getNavigationModule()));
        EXPECT_EQ(application.getNavigationModule()->getName(), "Navigation");
        EXPECT_EQ(log.find("Module not available: Map"), std::string::npos) << log;
        EXPECT_NE(application.getBundleDatabase(), nullptr);
        EXPECT_NE(application.getMapModule(), nullptr);
        EXPECT_EQ(application.getModule("Map"), static_cast<void*>(application.getMapModule()));
        EXPECT_EQ(application.getModule("3D"), static_cast<void*>(application.get3DModule()));
        // Names are matched with their case: "Map" finds the module, "map" does not.
        EXPECT_EQ(application.getModule("map"), nullptr);
        EXPECT_NE(application.getRoutingModule(), nullptr);
        EXPECT_EQ(application.getModule("Routing"), static_cast<void*>(application.getRoutingModule()));

        // The loaded dataset's layers go to the map module, in order.
        testing::internal::CaptureStdout();
        ASSERT_EQ(fixture.viewer().loadDataset(0), 0);
        testing::internal::GetCapturedStdout();
        // getModule() returns a void pointer made from the interface pointer. It has to be cast
        // back to QxIMapModule first and to the derived class second; going straight to the
        // derived class could give a wrong address.
        EXPECT_EQ(
            static_cast<RecordedMapModule*>(static_cast<QxIMapModule*>(application.getModule("Map")))->mLayers,
            (std::vector<std::string>{"floors", "roofs"}));

        factories.mEvents.clear();
        fixture.viewer().unloadConfiguration();
        // Not the plain reverse of creation: the map goes before the 3D module, although it was
        // made before it. The database is last, so it is still there while both are destroyed.
        EXPECT_EQ(factories.mEvents, (std::vector<std::string>{"destroy map", "destroy 3D", "destroy database"}));
        EXPECT_EQ(application.getMapModule(), nullptr);
        EXPECT_EQ(application.getModule("Map"), nullptr);
        EXPECT_EQ(application.getNavigationModule(), nullptr);
        EXPECT_EQ(application.getRoutingModule(), nullptr);
        EXPECT_EQ(application.getBundleDatabase(), nullptr);
    }

    // Modules still there when the application goes are destroyed with it.
    ASSERT_EQ(fixture.configure(sOneDataset), 0);
    // Leaves just the events of the application's own destruction for the last comparison.
    factories.mEvents.clear();
    // The reference `application` dangles from here on, so the factories' record is all that is
    // read afterwards.
    fixture.mApplication.reset();
    EXPECT_EQ(factories.mEvents, (std::vector<std::string>{"destroy map", "destroy 3D", "destroy database"}));
}

// A module goes the way the factory that made it said, even when another factory (here the engine's own) is
// registered by the time it goes: the deleter stays with the module.
TEST(Application, AModuleIsDeletedByTheFactoryThatMadeItWhateverIsRegisteredLater)
{
    // Outlives the fixture, because both the deleter and the module's destructor write to it.
    std::vector<std::string> events;
    Impl::setMapModuleFactory([&events](Impl&) {
        // Module and deleter share one list here, so the result shows the deleter being entered
        // first and the destructor running inside it.
        return Impl::ModulePtr<QxIMapModule>(new RecordedMapModule(events), [&events](QxIMapModule* module) {
            events.push_back("its factory's deleter");
            delete module;
        });
    });
    ApplicationFixture fixture;
    ASSERT_EQ(fixture.configure(sOneDataset), 0);
    ASSERT_NE(dynamic_cast<RecordedMapModule*>(fixture.mApplication->getMapModule()), nullptr);
    Impl::setMapModuleFactory(nullptr);
    fixture.viewer().unloadConfiguration();
    EXPECT_EQ(events, (std::vector<std::string>{"its factory's deleter", "map deleted"}));

    // The next configuration has the engine's own map module.
    ASSERT_EQ(fixture.configure(sOneDataset), 0);
    // The cast gives null both for another class and for no module at all; the next line rules out
    // the second.
    EXPECT_EQ(dynamic_cast<RecordedMapModule*>(fixture.mApplication->getMapModule()), nullptr);
    EXPECT_NE(fixture.mApplication->getMapModule(), nullptr);
}

// Registers no factories, so the 3D module is the engine's own. It follows the configuration like
// the others: null before, present while loaded, null again after unloading.
TEST(Application, TheEnginesOwn3DModuleServesWhenNoneIsRegistered)
{
    ApplicationFixture fixture;
    QxApplication::QxApplicationImpl& application = *fixture.mApplication;
    EXPECT_EQ(application.get3DModule(), nullptr);
    testing::internal::CaptureStdout();
    ASSERT_EQ(fixture.configure(sOneDataset), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Module not available: 3D"), std::string::npos) << log;
    QxI3DModule* module = application.get3DModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(application.getModule("3D"), static_cast<void*>(module));
    EXPECT_EQ(module->getName(), "3D");
    // Two calls give the same address, so callers may keep the reference to the name while the
    // module lives.
    EXPECT_EQ(&module->getName(), &module->getName());
    fixture.viewer().unloadConfiguration();
    EXPECT_EQ(application.get3DModule(), nullptr);
}

// The mode is picked in loadDataset(), not in configure(). A mode that is already current wins
// over the configured name; otherwise the name is looked up, and an unknown one leaves no current
// mode and becomes a load failure.
TEST(Application, InitialModeIsChosenWhenTheFirstDatasetLoads)
{
    // A stand-in for the map module, which would make its own mode current first.
    ModuleFactories factories;
    struct Case
    {
        const char* what;
        std::string init;
        // When set, the test registers a mode "mine" and makes it current between configuring and
        // loading.
        bool modeAlreadyCurrent;
        std::string expectedMode;
        // Whether the failure is expected, both in the log and in the viewer's list.
        bool logged;
    };
    const Case cases[] = {
        {"the default name that no mode carries", "", false, "", true},
        {"a name that no mode carries", "<init mode=\"walk\"/>", false, "", true},
        {"the built-in default mode", "<init mode=\"default\"/>", false, "default", false},
        {"a mode made current before (by the map module)", "<init mode=\"walk\"/>", true, "mine", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApplicationFixture fixture;
        testing::internal::CaptureStdout();
        ASSERT_EQ(fixture.configure(c.init + sOneDataset), 0);
        if (c.modeAlreadyCurrent) {
            // Done before loadDataset(), where the choice is made. "walk" is unknown in this case
            // too, yet nothing is logged, since the current mode settles the matter.
            fixture.modes().registerMode(
                "mine", new QxEngine::QxModeHandler(fixture.mApplication->getEngineContext()), false);
            fixture.modes().setMode("mine", nullptr);
        }
        ASSERT_EQ(fixture.viewer().loadDataset(0), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fixture.modes().getCurrentModeName(), c.expectedMode);
        // An unknown mode leaves the camera unplaced: a load failure, logged and in the loading status.
        const std::string failure = std::string("the configuration's initial mode '") +
                                    (c.init.empty() ? "mode3D" : "walk") + "' is unknown";
        // Compares presence with the flag, so a message that should not be there fails the case as
        // well.
        EXPECT_EQ(log.find("Not loaded: " + failure) != std::string::npos, c.logged) << log;
        EXPECT_EQ(fixture.viewer().getLoadFailures(),
                  c.logged ? std::vector<std::string>{failure} : std::vector<std::string>{});
    }
    // The default mode leaves the mode manager when the engine context goes.
    ApplicationFixture fixture;
    ASSERT_EQ(fixture.configure("<init mode=\"default\"/>" + sOneDataset), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(fixture.viewer().loadDataset(0), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(fixture.modes().getMode("default"), nullptr);
    EXPECT_NE(dynamic_cast<QxEngine::QxDefaultMode*>(fixture.modes().getMode("default")), nullptr);
    // Nothing can be asked after this. The teardown itself, with the default mode still
    // registered, has to run through.
    fixture.mApplication.reset();
}

namespace {

// Notes its name for each run and can then act on the engine from inside the run, through mOnDraw.
class RecordingCallback : public QxEngine::QxIEnginePostDrawCallback
{
public:
    RecordingCallback(std::string name, std::vector<std::string>& calls) : mName(std::move(name)), mCalls(calls) {}
    void postDraw(QxEngine::QxIEngineContext*) override
    {
        // Noted before mOnDraw runs, so a callback that removes itself is still on record for this
        // run.
        mCalls.push_back(mName);
        if (mOnDraw)
            mOnDraw();
    }
    std::string mName;
    std::vector<std::string>& mCalls;
    // Empty unless a test sets it; calling an empty std::function would throw, hence the check in
    // postDraw().
    std::function<void()> mOnDraw;
};

} // namespace

// Two engines are needed because a callback belongs to one engine at a time and moves when another
// registers it.
TEST(Application, PostDrawCallbacksRunOnACopyOfTheirList)
{
    std::vector<std::string> calls;
    ApplicationFixture one;
    ApplicationFixture two;
    QxEngine::QxEngineImpl& engine = *one.mApplication->getEngineImpl();
    QxEngine::QxRefPtr<RecordingCallback> a(new RecordingCallback("a", calls));
    QxEngine::QxRefPtr<RecordingCallback> b(new RecordingCallback("b", calls));
    engine.addPostDrawCallback(a);
    engine.addPostDrawCallback(a);
    engine.addPostDrawCallback(b);
    engine.addPostDrawCallback(nullptr);
    // Four calls leave two entries: the second "a" is a duplicate and null is ignored.
    EXPECT_EQ(engine.getPostDrawCallbacks().size(), 2u);

    // A callback that removes itself does not stop the others of the run.
    a->mOnDraw = [&] { engine.removePostDrawCallback(a); };
    // Here "a" takes itself out while the list is being run. "b" is still called, and the engine's
    // list holds one entry afterwards.
    one.mApplication->runPostDrawCallbacks(one.mApplication->getEngineContext());
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(engine.getPostDrawCallbacks().size(), 1u);

    // Registered with another engine, a callback moves there.
    QxEngine::QxEngineImpl& other = *two.mApplication->getEngineImpl();
    other.addPostDrawCallback(b);
    EXPECT_TRUE(engine.getPostDrawCallbacks().empty());
    EXPECT_EQ(other.getPostDrawCallbacks().size(), 1u);
    EXPECT_EQ(b->getEngine(), &other);
    // With the list cleared, both engines run. The first adds nothing and the second adds "b"
    // once, so the move left no second registration.
    calls.clear();
    one.mApplication->runPostDrawCallbacks(one.mApplication->getEngineContext());
    two.mApplication->runPostDrawCallbacks(two.mApplication->getEngineContext());
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    // The engine that goes first leaves no callback pointing at it.
    two.mApplication.reset();
    // The callback survives its engine through the test's reference, with its engine pointer
    // cleared, and can be registered again.
    EXPECT_EQ(b->getEngine(), nullptr);
    engine.addPostDrawCallback(b);
    EXPECT_EQ(b->getEngine(), &engine);
}

// The calls of the application reach the viewer: one update() followed by two render() calls
// raises the frame count by one, though both render() calls return true.
TEST(Application, ForwardsFramesToItsEngineContext)
{
    ApplicationFixture fixture;
    ASSERT_EQ(fixture.configure(sOneDataset), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(fixture.viewer().loadDataset(0), 0);
    testing::internal::GetCapturedStdout();
    const unsigned before = fixture.viewer().getFrameCount();
    fixture.viewer().requestRedraw(false);
    EXPECT_TRUE(fixture.mApplication->update());
    EXPECT_TRUE(fixture.mApplication->render());
    EXPECT_TRUE(fixture.mApplication->render());
    EXPECT_EQ(fixture.viewer().getFrameCount(), before + 1);
    // A name no manipulator is registered under records the engine's error.
    EXPECT_FALSE(fixture.mApplication->getManipulatorFactory()->selectManipulator("3d"));
    // The failure shows in two places: the false result above and the error code kept by the
    // engine.
    EXPECT_EQ(fixture.mApplication->getEngine()->getLastError(), 200);
}
