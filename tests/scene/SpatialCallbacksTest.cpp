/*
 * Runs the callback lists of a QxSpatial and compares the names logged, in order, with the
 * expected ones. Where there are two runs, the first log shows who ran while things were being
 * changed, the second who is registered and awake afterwards. Actions stored in the callbacks make
 * changes from inside a run. Update callbacks defer additions and removals to the end of the run
 * but heed a wake-up at once; update-bound callbacks change their list immediately, while a run
 * keeps to the list it started with.
 */
#include "SceneTestHelpers.h"

#include "scene/QxSpatialCallback.h"

#include <functional>
#include <vector>

namespace {

// Logs its runs and runs an optional action on the node.
class LoggingCallback : public QxSpatialCallback
{
public:
    LoggingCallback(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}

    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor*) override
    {
        EXPECT_EQ(type, QxSpatial::eUpdateCallback);
        mLog.push_back(mName);
        if (mAction) {
            // Moving the action into a local keeps its captures alive until the call returns, even
            // if the action unregisters this very callback, and leaves the second run without
            // changes of its own.
            auto action = std::move(mAction);
            action(*spatial);
        }
    }

    bool hasPendingWork() const override { return mWork; }

    std::string mName;
    std::vector<std::string>& mLog;
    // Run once, at the next notification.
    std::function<void(QxSpatial&)> mAction;
    // The resting test sets this to false, so that hasUpdateWork() shows only what waking or
    // adding a callback contributes.
    bool mWork = true;
};

using Log = std::vector<std::string>;

} // namespace

TEST(SpatialCallbacks, ChangesDuringARunWaitForTheEndOfTheRun)
{
    struct Case
    {
        const char* what;
        // Registers callbacks on the node and schedules actions; returns nothing.
        std::function<void(QxSpatial&, Log&)> setUp;
        Log firstRun;
        Log secondRun;
    };
    const Case cases[] = {
        {"a callback added during a run runs from the next run on",
         [](QxSpatial& node, Log& log) {
             QxRefPtr<LoggingCallback> a(new LoggingCallback("a", log));
             QxRefPtr<LoggingCallback> late(new LoggingCallback("late", log));
             // The capture holds a counted reference because the local one ends with setUp, and
             // the node does not get this callback until the run.
             a->mAction = [late](QxSpatial& n) { n.addUpdateCallback(late.get()); };
             node.addUpdateCallback(a.get());
         },
         {"a"},
         {"a", "late"}},
        {"a callback removing itself still runs to the end of the run",
         [](QxSpatial& node, Log& log) {
             QxRefPtr<LoggingCallback> a(new LoggingCallback("a", log));
             QxRefPtr<LoggingCallback> b(new LoggingCallback("b", log));
             // A raw pointer will do: the node keeps the callback once it is added, and a counted
             // capture would make the callback hold a reference to itself.
             a->mAction = [a = a.get()](QxSpatial& n) { n.removeUpdateCallback(a); };
             node.addUpdateCallback(a.get());
             node.addUpdateCallback(b.get());
         },
         {"a", "b"},
         {"b"}},
        {"removed and re-added during one run stays registered: removals come first",
         [](QxSpatial& node, Log& log) {
             QxRefPtr<LoggingCallback> a(new LoggingCallback("a", log));
             QxRefPtr<LoggingCallback> b(new LoggingCallback("b", log));
             a->mAction = [b = b.get()](QxSpatial& n) {
                 n.removeUpdateCallback(b);
                 // b is last in the list, so the order is a, b whether b kept its place or was
                 // appended again.
                 n.addUpdateCallback(b);
             };
             node.addUpdateCallback(a.get());
             node.addUpdateCallback(b.get());
         },
         {"a", "b"},
         {"a", "b"}},
        {"added and removed again during one run never joins the list",
         [](QxSpatial& node, Log& log) {
             QxRefPtr<LoggingCallback> a(new LoggingCallback("a", log));
             QxRefPtr<LoggingCallback> passing(new LoggingCallback("passing", log));
             a->mAction = [passing](QxSpatial& n) {
                 n.addUpdateCallback(passing.get());
                 // The removal has to cancel the waiting addition. If it merely queued up, then
                 // with removals applied first it would find nothing to remove, and the addition
                 // after it would put "passing" on the list for the second run.
                 n.removeUpdateCallback(passing.get());
             };
             node.addUpdateCallback(a.get());
         },
         {"a"},
         {"a"}},
        {"registered twice and removed once stays registered once",
         [](QxSpatial& node, Log& log) {
             QxRefPtr<LoggingCallback> a(new LoggingCallback("a", log));
             node.addUpdateCallback(a.get());
             node.addUpdateCallback(a.get());
             // This takes away one registration, not all: the list goes from a, a to a before the
             // first run, as no run is in progress to defer it.
             node.removeUpdateCallback(a.get());
         },
         {"a"},
         {"a"}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxSpatial> node(new QxSpatial());
        Log log;
        c.setUp(*node, log);
        node->runUpdateCallbacks(nullptr);
        EXPECT_EQ(log, c.firstRun) << c.what;
        log.clear();
        node->runUpdateCallbacks(nullptr);
        EXPECT_EQ(log, c.secondRun) << c.what;
    }
}

TEST(SpatialCallbacks, RestingCallbacksKeepTheirPlaceAndRunOnlyOnceWoken)
{
    struct Case
    {
        const char* what;
        // The callbacks "a", "b", "c", ... registered in order, none with work left after it runs.
        int count;
        // Rests, wakes, removes and schedules actions before the first run.
        std::function<void(QxSpatial&, std::vector<QxRefPtr<LoggingCallback>>&)> setUp;
        Log firstRun;
        // Expected hasUpdateWork() between the two runs, when the deferred changes of the first
        // have been applied.
        bool workAfterFirstRun;
        Log secondRun;
    };
    using Callbacks = std::vector<QxRefPtr<LoggingCallback>>;
    const Case cases[] = {
        {"a resting callback is not run; woken by a later one, it runs at its place from the next run",
         3,
         [](QxSpatial& node, Callbacks& c) {
             EXPECT_TRUE(node.setUpdateCallbackResting(c[1].get(), true));
             EXPECT_TRUE(node.isUpdateCallbackResting(c[1].get()));
             // c runs after the place of b has been passed, so b misses the first run. It is awake
             // but has not run, which is why the node reports work.
             c[2]->mAction = [b = c[1]](QxSpatial& n) { n.setUpdateCallbackResting(b.get(), false); };
         },
         {"a", "c"},
         true,
         {"a", "b", "c"}},
        {"woken by an earlier callback of the same run, it runs in that run",
         3,
         [](QxSpatial& node, Callbacks& c) {
             node.setUpdateCallbackResting(c[2].get(), true);
             // a wakes c before the run reaches its place, so c still runs. The node reports work
             // afterwards although c has run and has none pending: a wake-up during a run is
             // enough.
             c[0]->mAction = [last = c[2]](QxSpatial& n) { n.setUpdateCallbackResting(last.get(), false); };
         },
         {"a", "b", "c"},
         true,
         {"a", "b", "c"}},
        {"all resting: none runs, and the node has no work",
         2,
         [](QxSpatial& node, Callbacks& c) {
             node.setUpdateCallbackResting(c[0].get(), true);
             node.setUpdateCallbackResting(c[1].get(), true);
         },
         {},
         false,
         {}},
        {"one leaving before a resting one takes nothing of its mark",
         3,
         [](QxSpatial& node, Callbacks& c) {
             node.setUpdateCallbackResting(c[2].get(), true);
             // Removing a moves c from place 2 to place 1, and its mark has to move along. A mark
             // left at place 2 would let c run and log b, c.
             node.removeUpdateCallback(c[0].get());
         },
         {"b"},
         false,
         {"b"}},
        {"one leaving after a resting one leaves its mark",
         3,
         [](QxSpatial& node, Callbacks& c) {
             node.setUpdateCallbackResting(c[0].get(), true);
             node.removeUpdateCallback(c[2].get());
         },
         {"b"},
         false,
         {"b"}},
        {"a resting callback that leaves comes back awake, last",
         2,
         [](QxSpatial& node, Callbacks& c) {
             node.setUpdateCallbackResting(c[0].get(), true);
             node.removeUpdateCallback(c[0].get());
             node.addUpdateCallback(c[0].get());
         },
         {"b", "a"},
         false,
         {"b", "a"}},
        {"resting during its own run, it is not run again",
         2,
         [](QxSpatial&, Callbacks& c) {
             c[0]->mAction = [a = c[0]](QxSpatial& n) { n.setUpdateCallbackResting(a.get(), true); };
         },
         {"a", "b"},
         false,
         {"b"}},
        {"a callback added during a run leaves the node with work",
         1,
         [](QxSpatial&, Callbacks& c) {
             // "late" does not come from the loop below, so it keeps mWork true, unlike a.
             c[0]->mAction = [b = QxRefPtr<LoggingCallback>(new LoggingCallback("late", c[0]->mLog))](
                                 QxSpatial& n) { n.addUpdateCallback(b.get()); };
         },
         {"a"},
         true,
         {"a", "late"}},
        {"only the first eight can rest",
         9,
         [](QxSpatial& node, Callbacks& c) {
             EXPECT_TRUE(node.setUpdateCallbackResting(c[7].get(), true));
             EXPECT_FALSE(node.setUpdateCallbackResting(c[8].get(), true));
             EXPECT_FALSE(node.isUpdateCallbackResting(c[8].get()));
             // With a to g gone, h stands at place 0 and i at place 1. h must still rest, its mark
             // having followed it through seven removals, and i must not inherit it, so only i
             // runs.
             for (int i = 0; i < 7; ++i)
                 node.removeUpdateCallback(c[i].get());
         },
         {"i"},
         false,
         {"i"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRefPtr<QxSpatial> node(new QxSpatial());
        Log log;
        Callbacks callbacks;
        for (int i = 0; i < c.count; ++i) {
            callbacks.emplace_back(new LoggingCallback(std::string(1, char('a' + i)), log));
            // Must be set before the first run; otherwise every awake callback would report work
            // and hide the cases expecting none.
            callbacks.back()->mWork = false;
            node->addUpdateCallback(callbacks.back().get());
        }
        c.setUp(*node, callbacks);
        node->runUpdateCallbacks(nullptr);
        EXPECT_EQ(log, c.firstRun);
        EXPECT_EQ(node->hasUpdateWork(), c.workAfterFirstRun);
        log.clear();
        node->runUpdateCallbacks(nullptr);
        EXPECT_EQ(log, c.secondRun);
    }
}

// Guards the walk over a list that shrinks under it. Stepping through the live list by index, the
// removal of the first callback would move the second to index 0 while the walk went on to index
// 1, and the second would not run.
TEST(SpatialCallbacks, UpdateBoundCallbacksMayRemoveThemselvesWhileRunning)
{
    struct SelfRemoving : QxSpatialCallback
    {
        int mRuns = 0;
        void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor*) override
        {
            EXPECT_EQ(type, QxSpatial::eUpdateBoundCallback);
            ++mRuns;
            spatial->removeUpdateBoundCallback(this);
        }
        void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) override {}
    };
    QxRefPtr<QxSpatial> node(new QxSpatial());
    // The test keeps its own references so that mRuns can still be read after both have left the
    // node.
    QxRefPtr<SelfRemoving> first(new SelfRemoving());
    QxRefPtr<SelfRemoving> second(new SelfRemoving());
    node->addUpdateBoundCallback(first.get());
    node->addUpdateBoundCallback(second.get());
    node->runUpdateBoundCallbacks(nullptr);
    EXPECT_EQ(first->mRuns, 1);
    EXPECT_EQ(second->mRuns, 1);
    EXPECT_TRUE(node->getUpdateBoundCallbacks().empty());
}

TEST(SpatialCallbacks, UpdateBoundCallbacksListedAtTheStartOfARunRunOnce)
{
    // Update-bound changes are not deferred: they show from the next run on, and a run goes through the
    // callbacks listed when it started, the ones removed meanwhile included. The test keeps no reference of
    // its own: a removed callback lives on only as long as the run needs it.
    struct Logging : QxSpatialCallback
    {
        Logging(std::string name, Log& log) : mName(std::move(name)), mLog(log) {}
        void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial* spatial, QxNodeVisitor* visitor) override
        {
            mLog.push_back(mName);
            if (mAction) {
                auto action = std::move(mAction);
                action(*spatial, visitor);
            }
        }
        void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) override {}
        std::string mName;
        Log& mLog;
        std::function<void(QxSpatial&, QxNodeVisitor*)> mAction;
    };
    struct Case
    {
        const char* what;
        // Gives a, b and c, registered in that order, their actions.
        std::function<void(Logging& a, Logging& b, Logging& c, Log& log)> setUp;
        Log firstRun;
        Log secondRun;
    };
    const Case cases[] = {
        {"a callback removing itself",
         [](Logging& a, Logging&, Logging&, Log&) {
             // The capture refers to the callback object itself, not to the parameter of setUp, so
             // it stays valid after setUp returns for as long as the node or a run holds the
             // callback.
             a.mAction = [&a](QxSpatial& n, QxNodeVisitor*) { n.removeUpdateBoundCallback(&a); };
         },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a callback removing the ones after it",
         [](Logging& a, Logging& b, Logging& c, Log&) {
             a.mAction = [&b, &c](QxSpatial& n, QxNodeVisitor*) {
                 n.removeUpdateBoundCallback(&b);
                 n.removeUpdateBoundCallback(&c);
             };
         },
         {"a", "b", "c"},
         {"a"}},
        {"a callback adding one and removing one",
         [](Logging& a, Logging& b, Logging&, Log& log) {
             b.mAction = [&a, &log](QxSpatial& n, QxNodeVisitor*) {
                 n.addUpdateBoundCallback(new Logging("late", log));
                 n.removeUpdateBoundCallback(&a);
             };
         },
         {"a", "b", "c"},
         {"b", "c", "late"}},
        {"a run started by a callback, which removes a callback: the outer run keeps to its own list",
         [](Logging& a, Logging& b, Logging& c, Log&) {
             // The outer run logs a and starts the inner one, which logs a, b, c: the action of a
             // has already been taken out, so it does not recurse, and c runs although b has just
             // removed it. The outer run then goes on with its own b and c, giving a, a, b, c, b,
             // c.
             a.mAction = [](QxSpatial& n, QxNodeVisitor* visitor) { n.runUpdateBoundCallbacks(visitor); };
             b.mAction = [&c](QxSpatial& n, QxNodeVisitor*) { n.removeUpdateBoundCallback(&c); };
         },
         {"a", "a", "b", "c", "b", "c"},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxSpatial> node(new QxSpatial());
        Log log;
        // Plain pointers: the node's list holds the references, so a callback may be gone after
        // the run that removed it and must not be used here later.
        Logging* callbacks[3] = {new Logging("a", log), new Logging("b", log), new Logging("c", log)};
        for (Logging* callback : callbacks)
            node->addUpdateBoundCallback(callback);
        c.setUp(*callbacks[0], *callbacks[1], *callbacks[2], log);
        node->runUpdateBoundCallbacks(nullptr);
        EXPECT_EQ(log, c.firstRun) << c.what;
        log.clear();
        node->runUpdateBoundCallbacks(nullptr);
        EXPECT_EQ(log, c.secondRun) << c.what;
    }
}
