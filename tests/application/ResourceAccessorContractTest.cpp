#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/loading/QxFileAccess.h"
#include "application/loading/QxHttpAccessor.h"
#include "application/loading/QxInternalResourceAccessor.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxApplicationPaths.h"
#include "foundation/QxRefPtr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace internal_files_ns {
extern const unsigned char sky_vert[];
extern const unsigned int sky_vert_len;
} // namespace internal_files_ns

namespace {

std::string contents(const QxDataBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

// The files every kind of accessor is asked for, and a server that serves them over HTTP.
class AccessorWorld
{
public:
    AccessorWorld() : mBytes(countingBytes(5000)), mServer((mDir.write("data.bin", mBytes), mDir.file("")))
    {
        mDir.write("other.bin", "other");
    }

    TempDir mDir;
    std::string mBytes;
    LocalHttpServer mServer;
};

AccessorWorld& world()
{
    static AccessorWorld instance;
    return instance;
}

// One kind of resource as the contract sees it: where the present and the missing resource are, what the
// present one holds, and whether byte ranges are served.
struct Flavour
{
    const char* name;
    std::function<std::unique_ptr<QxIResourceAccessor>()> make;
    std::function<std::string()> present;
    std::function<std::string()> other;
    std::function<std::string()> missing;
    std::function<std::string()> bytes;
    bool ranges;
};

const Flavour sFlavours[] = {
    {"LocalFile", [] { return std::make_unique<QxLocalFileAccessor>(); },
     [] { return world().mDir.file("data.bin"); }, [] { return world().mDir.file("other.bin"); },
     [] { return world().mDir.file("missing.bin"); }, [] { return world().mBytes; }, true},
    {"Internal", [] { return std::make_unique<QxInternalResourceAccessor>(); },
     [] { return std::string("internal://sky.vert"); }, [] { return std::string("internal://sky.frag"); },
     [] { return std::string("internal://missing.vert"); },
     [] {
         return std::string(reinterpret_cast<const char*>(internal_files_ns::sky_vert),
                            internal_files_ns::sky_vert_len);
     },
     false},
    {"Http", [] { return std::make_unique<QxHttpAccessor>(); }, [] { return world().mServer.url("data.bin"); },
     [] { return world().mServer.url("other.bin"); }, [] { return world().mServer.url("missing.bin"); },
     [] { return world().mBytes; }, true},
};

void PrintTo(const Flavour& flavour, std::ostream* out)
{
    *out << flavour.name;
}

class AccessorContract : public testing::TestWithParam<Flavour>
{
};

} // namespace

TEST_P(AccessorContract, LoadsWholeResourcesAndFailsMissingOnesEmpty)
{
    const Flavour& f = GetParam();
    std::unique_ptr<QxIResourceAccessor> accessor = f.make();
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    EXPECT_EQ(accessor->load(f.present(), *buffer), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(*buffer), f.bytes());

    // Nothing of an error page reaches the buffer.
    QxRefPtr<QxDataBuffer> missing(new QxDataBuffer());
    EXPECT_EQ(accessor->load(f.missing(), *missing), QxIResourceAccessor::eLoadFailed);
    EXPECT_EQ(missing->getSize(), 0u);

    // An existence test between two loads leaves the accessor ready for a plain load.
    EXPECT_TRUE(accessor->exists(f.present()));
    EXPECT_FALSE(accessor->exists(f.missing()));
    QxRefPtr<QxDataBuffer> other(new QxDataBuffer());
    EXPECT_EQ(accessor->load(f.other(), *other), QxIResourceAccessor::eLoaded);
    EXPECT_FALSE(contents(*other).empty());
    EXPECT_NE(contents(*other), f.bytes());
}

TEST_P(AccessorContract, ServesByteRangesWhereTheKindHasThem)
{
    const Flavour& f = GetParam();
    std::unique_ptr<QxIResourceAccessor> accessor = f.make();
    struct Case
    {
        int offset;
        int length;
        size_t first;
        size_t count;
    };
    const Case cases[] = {
        {100, 50, 100, 50},
        {0, 1, 0, 1},
        {4990, 50, 4990, 10},
        {4000, -1, 4000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        const int result = accessor->load(f.present(), c.offset, c.length, *buffer);
        if (!f.ranges) {
            EXPECT_EQ(result, QxIResourceAccessor::eLoadFailed);
            continue;
        }
        EXPECT_EQ(result, QxIResourceAccessor::eLoaded);
        EXPECT_EQ(contents(*buffer), f.bytes().substr(c.first, c.count));
    }
}

TEST_P(AccessorContract, CancelFromAnotherThreadStopsOneLoadOnly)
{
    const Flavour& f = GetParam();
    std::unique_ptr<QxIResourceAccessor> accessor = f.make();
    std::thread([&] { accessor->cancel(); }).join();
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    // The built-in kind has nothing to stop: its loads are a look-up.
    EXPECT_EQ(accessor->load(f.present(), *buffer),
              f.ranges ? QxIResourceAccessor::eLoadCancelled : QxIResourceAccessor::eLoaded);
    QxRefPtr<QxDataBuffer> next(new QxDataBuffer());
    EXPECT_EQ(accessor->load(f.present(), *next), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(*next), f.bytes());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, AccessorContract, testing::ValuesIn(sFlavours),
                         [](const testing::TestParamInfo<Flavour>& info) { return std::string(info.param.name); });

TEST(HttpAccessor, TakesOnlySuccessfulAnswersForWhatWasAsked)
{
    const LocalHttpServer& server = world().mServer;
    const std::string& bytes = world().mBytes;
    struct Case
    {
        const char* what;
        std::string url;
        int offset;
        int length;
        int result;
        std::string expected;
    };
    const Case cases[] = {
        {"redirect followed", server.url("redirect/data.bin"), -1, -1, QxIResourceAccessor::eLoaded, bytes},
        {"redirected range", server.url("redirect/data.bin"), 10, 5, QxIResourceAccessor::eLoaded,
         bytes.substr(10, 5)},
        {"endless redirects", server.url("loop"), -1, -1, QxIResourceAccessor::eLoadFailed, ""},
        {"endless redirects of a range", server.url("loop"), 0, 10, QxIResourceAccessor::eLoadFailed, ""},
        // A server that ignores ranges: the range is cut out of the whole body.
        {"range answered with the whole body", server.url("norange/data.bin"), 100, 50,
         QxIResourceAccessor::eLoaded, bytes.substr(100, 50)},
        {"the whole body answers a range from the start to the end", server.url("norange/data.bin"), 0, -1,
         QxIResourceAccessor::eLoaded, bytes},
        {"the whole body answers a range to the end", server.url("norange/data.bin"), 4000, -1,
         QxIResourceAccessor::eLoaded, bytes.substr(4000)},
        {"the whole body answers a range past its end", server.url("norange/data.bin"), 4990, 50,
         QxIResourceAccessor::eLoaded, bytes.substr(4990)},
        {"the whole body ends before the range", server.url("norange/data.bin"), 5000, 10,
         QxIResourceAccessor::eLoadFailed, ""},
        // Partial answers that do not hold what they were asked for.
        {"other bytes than the range asked", server.url("otherrange/data.bin"), 100, 50,
         QxIResourceAccessor::eLoadFailed, ""},
        {"more bytes than the range named", server.url("overlong/data.bin"), 100, 50,
         QxIResourceAccessor::eLoadFailed, ""},
        {"a shorter range where the resource goes on", server.url("shortrange/data.bin"), 100, 50,
         QxIResourceAccessor::eLoadFailed, ""},
        {"a partial answer without its range", server.url("nocontentrange/data.bin"), 100, 50,
         QxIResourceAccessor::eLoadFailed, ""},
        {"not found", server.url("nothing.bin"), -1, -1, QxIResourceAccessor::eLoadFailed, ""},
        {"range beyond the end", server.url("data.bin"), 6000, 10, QxIResourceAccessor::eLoadFailed, ""},
    };
    QxHttpAccessor accessor;
    for (const Case& c : cases) {
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        EXPECT_EQ(accessor.load(c.url, c.offset, c.length, *buffer), c.result) << c.what;
        // A failure leaves at most the transfer library's reason in the buffer, never served bytes.
        if (c.result == QxIResourceAccessor::eLoaded)
            EXPECT_EQ(contents(*buffer), c.expected) << c.what;
        else
            EXPECT_EQ(contents(*buffer).find(bytes.substr(100, 50)), std::string::npos) << c.what;
    }
    // A server that cannot be reached: the buffer holds the reason, not data.
    QxRefPtr<QxDataBuffer> refused(new QxDataBuffer());
    EXPECT_EQ(accessor.load("http://127.0.0.1:1/data.bin", *refused), QxIResourceAccessor::eLoadFailed);
    EXPECT_FALSE(contents(*refused).empty());
    EXPECT_FALSE(accessor.exists("http://127.0.0.1:1/data.bin"));
}

// What a server sends is bounded by what was asked: a whole load by the accessor's limit, a range by its
// length, however long the answer goes on.
TEST(HttpAccessor, KeepsNoMoreThanItsLimitOrTheRangeAsked)
{
    const LocalHttpServer& server = world().mServer;
    const std::string& bytes = world().mBytes;
    struct Case
    {
        const char* what;
        unsigned limit;
        std::string url;
        int offset;
        int length;
        int result;
    };
    const Case cases[] = {
        {"a whole body at the limit", 5000, server.url("data.bin"), -1, -1, QxIResourceAccessor::eLoaded},
        {"a whole body over the limit", 4999, server.url("data.bin"), -1, -1, QxIResourceAccessor::eLoadFailed},
        {"a range to the end at the limit", 1000, server.url("data.bin"), 4000, -1, QxIResourceAccessor::eLoaded},
        {"a range to the end over the limit", 999, server.url("data.bin"), 4000, -1,
         QxIResourceAccessor::eLoadFailed},
        {"the whole body cut to a range to the end over the limit", 999, server.url("norange/data.bin"), 4000, -1,
         QxIResourceAccessor::eLoadFailed},
        {"a range of known length is bounded by its length alone", 10, server.url("data.bin"), 100, 50,
         QxIResourceAccessor::eLoaded},
    };
    QxHttpAccessor accessor;
    for (const Case& c : cases) {
        accessor.setMaxBodySize(c.limit);
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        EXPECT_EQ(accessor.load(c.url, c.offset, c.length, *buffer), c.result) << c.what;
        if (c.result == QxIResourceAccessor::eLoaded) {
            const size_t first = c.offset < 0 ? 0 : size_t(c.offset);
            EXPECT_EQ(contents(*buffer), bytes.substr(first, c.length < 0 ? std::string::npos : size_t(c.length)))
                << c.what;
        } else {
            EXPECT_NE(contents(*buffer).find("limit"), std::string::npos) << c.what << ": " << contents(*buffer);
        }
    }

    // An endless body fails at the limit, long before the transfer's time-out; a range of it is read and the
    // transfer stops there.
    accessor.setMaxBodySize(1024 * 1024);
    const auto start = std::chrono::steady_clock::now();
    QxRefPtr<QxDataBuffer> endless(new QxDataBuffer());
    EXPECT_EQ(accessor.load(server.url("endless"), *endless), QxIResourceAccessor::eLoadFailed);
    EXPECT_LT(endless->getSize(), 1000u);
    QxRefPtr<QxDataBuffer> part(new QxDataBuffer());
    EXPECT_EQ(accessor.load(server.url("endless"), 1000, 300, *part), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(*part), countingBytes(1300).substr(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The accessor is ready for the next load.
    QxRefPtr<QxDataBuffer> next(new QxDataBuffer());
    EXPECT_EQ(accessor.load(server.url("data.bin"), *next), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(*next), bytes);
}

namespace {

// Kilobytes of one "VmXXX:" line of the process's status.
long statusKilobytes(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + std::strlen(name));
    return -1;
}

} // namespace

// A body of unknown length grows while it arrives; at its largest moment the process holds it about once,
// not its old and new blocks together.
TEST(HttpAccessor, AnUnannouncedBodyIsHeldOnceWhileItGrows)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's shadow of every byte written weighs more than the bytes";
#endif
    {
        // The peak resident size starts again from the present one.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        if (!reset.flush())
            GTEST_SKIP() << "the peak resident size cannot be reset here";
    }
    constexpr unsigned mscBody = 64u * 1024 * 1024;
    QxHttpAccessor accessor;
    accessor.setMaxBodySize(mscBody);
    const long before = statusKilobytes("VmRSS:");
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    ASSERT_EQ(accessor.load(world().mServer.url("unsized/" + std::to_string(mscBody)), *buffer),
              QxIResourceAccessor::eLoaded)
        << contents(*buffer);
    const long grown = statusKilobytes("VmHWM:") - before;
    ASSERT_EQ(buffer->getSize(), mscBody);
    EXPECT_EQ(buffer->getData()[mscBody - 1], (mscBody - 1) % 256);
    // Blocks grown by doubling, each copied into the next, peaked at 145 MiB here (the sanitizer's
    // quarantine keeps the freed ones); pages moved, never copied, peak at 73 MiB.
    EXPECT_LT(grown, long(mscBody / 1024) * 5 / 4) << "kB";
}

TEST(HttpAccessor, IdentifiesItselfWithThePlatformText)
{
    const std::string* platform = qxGetDevKitPlatformPath();
    ASSERT_NE(platform, nullptr);
    QxHttpAccessor accessor;
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    ASSERT_EQ(accessor.load(world().mServer.url("agent"), *buffer), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(*buffer), *platform);
    EXPECT_FALSE(platform->empty());
}

TEST(HttpAccessor, CancelStopsARunningTransferAndTheNextLoadWorks)
{
    const LocalHttpServer& server = world().mServer;
    QxHttpAccessor accessor;
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    int result = -1;
    const auto start = std::chrono::steady_clock::now();
    std::thread loader([&] { result = accessor.load(server.url("slow"), *buffer); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    accessor.cancel();
    loader.join();
    EXPECT_EQ(result, QxIResourceAccessor::eLoadCancelled);
    // The slow answer takes 10 s in full.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    QxRefPtr<QxDataBuffer> next(new QxDataBuffer());
    EXPECT_EQ(accessor.load(server.url("data.bin"), *next), QxIResourceAccessor::eLoaded);
    EXPECT_EQ(contents(*next), world().mBytes);
}

TEST(HttpAccessor, LoadersReachHttpAndHttpsThroughTheRegistry)
{
    const LocalHttpServer& server = world().mServer;
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);
    for (bool second : {false, true}) {
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        EXPECT_TRUE(QxEngine::loadResource(server.url("data.bin"), buffer.get(), &holder, second)) << second;
        EXPECT_EQ(contents(*buffer), world().mBytes);
        EXPECT_TRUE(QxEngine::resourceExists(server.url("other.bin"), &holder, second));
    }
    // The first and the second HTTP accessor are two.
    EXPECT_NE(holder.getAccessor(QxResourceAccessRegistry::eHttp),
              holder.getAccessor(QxResourceAccessRegistry::eSecondHttp));

    // "https://" goes to the transfer library, never to the file system: a plain HTTP server does not
    // speak TLS, so the load fails; a local file of that name is not read.
    std::string https = server.url("data.bin");
    https.replace(0, 4, "https");
    QxRefPtr<QxDataBuffer> secure(new QxDataBuffer());
    EXPECT_FALSE(QxEngine::loadResource(https, secure.get(), &holder, false));
    EXPECT_EQ(dynamic_cast<QxHttpAccessor*>(
                  holder.getAccessor(QxResourceAccessRegistry::getKindForPath(https, false))) != nullptr,
              true);
}
