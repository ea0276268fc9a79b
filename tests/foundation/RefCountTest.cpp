/*
 * Checks two families of reference counting, the internal one and the one in QxEngine, with
 * objects that record their own destruction in a counter owned by the test. Pointers are assigned,
 * copied and dropped, and the reference counts and deaths are compared with what should be left.
 * The counter has to outlive the objects, so it is declared before them.
 */
#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts deletions so a test can tell "deleted exactly once" from "leaked" or "deleted twice".
struct Probe : QxRefCounted
{
    explicit Probe(std::atomic<int>* deaths, bool threadSafe = false) : QxRefCounted(threadSafe), mDeaths(deaths)
    {}
    ~Probe() override { ++*mDeaths; }
    // Atomic because in the concurrent test either thread may run the destructor.
    std::atomic<int>* mDeaths;
    // Released after the destructor body has run, so an owner's death is recorded before that of
    // the probe it holds.
    QxRefPtr<Probe> mOwned;
};

struct PublicProbe : QxEngine::QxReferenced
{
    explicit PublicProbe(int* deaths) : mDeaths(deaths) {}
    ~PublicProbe() override { ++*mDeaths; }
    // A plain int is enough, as these probes stay on one thread.
    int* mDeaths;
    QxEngine::QxRefPtr<PublicProbe> mOwned;
};

} // namespace

TEST(ReferenceCounting, InternalPointerLifecycle)
{
    struct Case
    {
        const char* name;
        // A function pointer suffices because the lambdas capture nothing. Their local pointers
        // are gone on return, so expectedDeaths includes deletions at the end of the scope.
        void (*run)(std::atomic<int>& deaths);
        int expectedDeaths;
    };
    const Case cases[] = {
        {"destroying the only pointer deletes", [](std::atomic<int>& d) { QxRefPtr<Probe> p(new Probe(&d)); }, 1},
        {"self-assignment keeps the object",
         [](std::atomic<int>& d) {
             QxRefPtr<Probe> p(new Probe(&d));
             QxRefPtr<Probe>& alias = p;
             // Releasing the old reference before taking the new one would drop the count from 1
             // to 0 and delete the very object being assigned.
             p = alias;
             p = p.get();
             EXPECT_EQ(p->getRefCount(), 1);
             EXPECT_EQ(d.load(), 0);
         },
         1},
        {"assigning null releases the old pointee",
         [](std::atomic<int>& d) {
             QxRefPtr<Probe> p(new Probe(&d));
             p = nullptr;
             EXPECT_EQ(d.load(), 1);
         },
         1},
        {"a pointee owned only by the old one survives the assignment",
         [](std::atomic<int>& d) {
             QxRefPtr<Probe> p(new Probe(&d));
             p->mOwned = new Probe(&d);
             // The second probe must gain its new count before the first is released: it goes from
             // 1 to 2, and the first one's death brings it back to 1.
             p = p->mOwned; // the old pointee dies, taking its mOwned reference with it
             EXPECT_EQ(d.load(), 1);
             EXPECT_EQ(p->getRefCount(), 1);
         },
         2},
        {"a copy accounts for one more count",
         [](std::atomic<int>& d) {
             QxRefPtr<Probe> p(new Probe(&d));
             {
                 QxRefPtr<Probe> q = p;
                 EXPECT_EQ(p->getRefCount(), 2);
             }
             EXPECT_EQ(p->getRefCount(), 1);
             EXPECT_EQ(d.load(), 0);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> deaths{0};
        c.run(deaths);
        EXPECT_EQ(deaths.load(), c.expectedDeaths);
    }
}

TEST(ReferenceCounting, CopiesStartUncounted)
{
    std::atomic<int> deaths{0};
    QxRefPtr<Probe> plain(new Probe(&deaths));
    QxRefPtr<Probe> shared(new Probe(&deaths, true));
    QxRefPtr<Probe> extra = shared;

    // These copies live on the stack and must not be given to a counting pointer, which would
    // delete them on release.
    Probe plainCopy(*plain);
    Probe sharedCopy(*shared);
    EXPECT_EQ(plainCopy.getRefCount(), 0);
    EXPECT_EQ(sharedCopy.getRefCount(), 0);
    EXPECT_EQ(plainCopy.getMutex(), nullptr);
    ASSERT_NE(sharedCopy.getMutex(), nullptr);
    EXPECT_NE(sharedCopy.getMutex(), shared->getMutex());

    // Assignment copies neither count nor mutex.
    QxMutex* own = sharedCopy.getMutex();
    // The source has no mutex, so copying that member would leave null here.
    sharedCopy = *plain;
    EXPECT_EQ(sharedCopy.getMutex(), own);
    EXPECT_EQ(shared->getRefCount(), 2);

    int publicDeaths = 0;
    PublicProbe source(&publicDeaths);
    for (int i = 0; i < 5; ++i)
        source.ref();
    PublicProbe copy(source);
    EXPECT_EQ(copy.getNbReferences(), 0);
    copy.ref();
    copy = source;
    // Its own count of 1 stays; the 5 of the source belongs to the references held on the source.
    EXPECT_EQ(copy.getNbReferences(), 1);
    EXPECT_EQ(source.getNbReferences(), 5);
}

TEST(ReferenceCounting, PublicPointerLifecycle)
{
    int deaths = 0;
    {
        QxEngine::QxRefPtr<PublicProbe> p(new PublicProbe(&deaths));
        p = p.get();
        EXPECT_EQ(p->getNbReferences(), 1);
        p->mOwned = new PublicProbe(&deaths);
        p = p->mOwned;
        EXPECT_EQ(deaths, 1);
        // The const pointer counts on the same object, so both have to go before the second death.
        QxEngine::QxConstRefPtr<PublicProbe> c = p;
        EXPECT_EQ(p->getNbReferences(), 2);
    }
    EXPECT_EQ(deaths, 2);

    // unref never deletes; a count already driven below zero by a stray unref still deletes on release.
    deaths = 0;
    auto* stray = new PublicProbe(&deaths);
    EXPECT_EQ(stray->unref(), -1);
    EXPECT_EQ(deaths, 0);
    {
        // Releasing this pointer takes the count from 0 to -1, so the delete has to cover counts
        // below zero and not just an exact 0.
        QxEngine::QxRefPtr<PublicProbe> p(stray); // count back to 0
        EXPECT_EQ(stray->getNbReferences(), 0);
    }
    EXPECT_EQ(deaths, 1);
}

// Each thread drops one of the two references to a probe. Both spin on go so that the releases
// overlap closely, and the many rounds raise the chance of an unlucky interleaving. No death would
// mean a leak, two a double delete.
TEST(ReferenceCounting, ConcurrentLastReleasesDeleteOnce)
{
    for (int round = 0; round < 2000; ++round) {
        std::atomic<int> deaths{0};
        auto* shared = new Probe(&deaths, true);
        // The pointers are on the heap so that a thread can end one with delete; the probe itself
        // goes with the last release.
        auto* a = new QxRefPtr<Probe>(shared);
        auto* b = new QxRefPtr<Probe>(shared);
        std::atomic<bool> go{false};
        std::thread t1([&] {
            while (!go) {
            }
            delete a;
        });
        std::thread t2([&] {
            while (!go) {
            }
            delete b;
        });
        go = true;
        // Both releases have to be finished before deaths is read.
        t1.join();
        t2.join();
        ASSERT_EQ(deaths.load(), 1) << "round " << round;
    }
}
