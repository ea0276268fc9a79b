// The sample venue loaded and unloaded again and again through the public map view, as a host that opens
// and closes maps does, on each back end. Every load makes a new engine view with a new renderer; the
// process must stop growing once it has warmed up, in address space (what a driver maps for the code it
// compiles) as well as in resident memory. The cycles are few by default (`make test`); QX_SOAK_MAP_CYCLES
// asks for more (`make soak`, optimised and without sanitizers).
//
// Memory is read from /proc/self/status after a warm-up of a fifth of the run (at least one cycle) and at the
// end. Under a sanitizer the resident set holds the freed blocks in quarantine and its virtual size the
// shadow memory: the figures are printed, the limits hold only in plain builds.

#include "support/BackEndSurface.h"
#include "support/TempDir.h"

#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"
#include "platform/views/Window.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/utilities/ZQRFiles.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

int cyclesAsked()
{
    const char* text = std::getenv("QX_SOAK_MAP_CYCLES");
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 2;
}

// Growth allowed after the warm-up, in KiB: far below one driver code region (tens of MiB) or what a few
// KiB a cycle add up to over the long form.
constexpr long long kVirtualTolerance = 16 * 1024;
constexpr long long kResidentTolerance = 4 * 1024;

struct ProcessMemory
{
    long long mVirtualKiB = 0;
    long long mResidentKiB = 0;
    // Anonymous executable mappings: where a JIT compiler puts the code it makes.
    long long mExecutableKiB = 0;

    static ProcessMemory now()
    {
        ProcessMemory memory;
        std::ifstream maps("/proc/self/maps");
        std::string mapping;
        while (std::getline(maps, mapping)) {
            unsigned long long from = 0, to = 0;
            char permissions[5] = {};
            unsigned long long offset = 0, inode = 0;
            char device[16] = {};
            if (std::sscanf(mapping.c_str(), "%llx-%llx %4s %llx %15s %llu", &from, &to, permissions, &offset,
                            device, &inode) == 6 &&
                permissions[2] == 'x' && inode == 0)
                memory.mExecutableKiB += static_cast<long long>((to - from) / 1024);
        }
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmSize:", 0) == 0)
                memory.mVirtualKiB = std::atoll(line.c_str() + 7);
            else if (line.rfind("VmRSS:", 0) == 0)
                memory.mResidentKiB = std::atoll(line.c_str() + 6);
        }
        return memory;
    }
};

} // namespace

class MapViewSoak : public ::testing::TestWithParam<BackEnd>
{
protected:
    void SetUp() override
    {
        REQUIRE_BACK_END(GetParam());
        // The SDK keeps the Vulkan pipeline cache there.
        platform::setCachesDirectory(mCaches.file("caches"));
        QxEAGLView::setRendererChoice(GetParam() == BackEnd::eVulkan ? QxEAGLView::eRendererVulkan
                                                                     : QxEAGLView::eRendererOpenGLES2);
        mWindow.addSubview(mView);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "State", static_cast<const void*>(mView.get()), [this](const platform::Notification& n) {
                if (const auto report = ZQRLoadReport::fromNotification(n))
                    mState = report->mNewState;
            });
    }

    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        mView->unloadMap();
        platform::RunLoop::main().runUntilIdle();
        QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2);
        platform::setCachesDirectory("");
    }

    // Loads the sample, lets its first frames draw, and unloads it again.
    ::testing::AssertionResult cycle()
    {
        mState = -1;
        mView->setMapPath(std::filesystem::path(QX_SAMPLE_BUNDLE_DIR).parent_path().string());
        mView->loadMap();
        platform::RunLoop& loop = platform::RunLoop::main();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (mState != ZQRLoadReport::mscMapState && mState != ZQRLoadReport::mscErrorState) {
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "the map did not load";
            mWindow.layoutIfNeeded();
            if (loop.runUntilIdle() == 0) {
                loop.runUntil([] { return true; }, std::chrono::milliseconds(2));
                loop.advance(std::chrono::milliseconds(16));
            }
        }
        if (mState != ZQRLoadReport::mscMapState)
            return ::testing::AssertionFailure() << "the map failed to load";
        // A second of frames: the map's techniques are drawn, so their programs or pipelines exist.
        for (int i = 0; i < 60; ++i) {
            mWindow.layoutIfNeeded();
            loop.runUntilIdle();
            loop.advance(std::chrono::milliseconds(16));
        }
        mView->unloadMap();
        loop.runUntilIdle();
        return ::testing::AssertionSuccess();
    }

    TempDir mCaches;
    platform::VirtualClock mClock;
    platform::Window mWindow{platform::Rect{{0.0, 0.0}, {320.0, 240.0}}};
    std::shared_ptr<ZQRMapView> mView = std::make_shared<ZQRMapView>(platform::Rect{{0.0, 0.0}, {320.0, 240.0}});
    int64_t mState = -1;
};

TEST_P(MapViewSoak, MapsLoadedAndUnloadedLeaveNoMemoryOrAddressSpaceBehind)
{
    const int cycles = cyclesAsked();
    const int warmUp = std::max(1, cycles / 5);
    const ProcessMemory start = ProcessMemory::now();
    ProcessMemory warm;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < cycles; ++i) {
        ASSERT_TRUE(cycle()) << "cycle " << i;
        if (i + 1 == warmUp)
            warm = ProcessMemory::now();
    }
    const ProcessMemory end = ProcessMemory::now();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long virtualGrowth = end.mVirtualKiB - warm.mVirtualKiB;
    const long long residentGrowth = end.mResidentKiB - warm.mResidentKiB;
    const long long executableGrowth = end.mExecutableKiB - warm.mExecutableKiB;
    std::printf("map view cycles (%s): %d in %.1f s; virtual %lld KiB before the first, after %d warm-up cycles "
                "%lld -> %lld KiB (%+lld); resident %lld KiB before, then %lld -> %lld KiB (%+lld, %.1f KiB a "
                "cycle)\n",
                GetParam() == BackEnd::eVulkan ? "Vulkan" : "OpenGL ES 2", cycles, seconds, start.mVirtualKiB,
                warmUp, warm.mVirtualKiB, end.mVirtualKiB, virtualGrowth, start.mResidentKiB, warm.mResidentKiB,
                end.mResidentKiB, residentGrowth, double(residentGrowth) / std::max(1, cycles - warmUp));
    std::printf("map view cycles (%s): anonymous executable %lld KiB before the first, after the warm-up %lld -> "
                "%lld KiB (%+lld)\n",
                GetParam() == BackEnd::eVulkan ? "Vulkan" : "OpenGL ES 2", start.mExecutableKiB,
                warm.mExecutableKiB, end.mExecutableKiB, executableGrowth);
    // The SDK keeps the driver's compiled pipelines in its cache folder for the next start.
    if (GetParam() == BackEnd::eVulkan) {
        EXPECT_TRUE(platform::fileExists(
            platform::appendPathComponent(ZQRFiles::tempDirectory(), ZQRMapLoader::mscPipelineCacheFile)));
    }
    if (__sanitizer_get_current_allocated_bytes)
        return;
    EXPECT_LE(virtualGrowth, kVirtualTolerance);
    EXPECT_LE(executableGrowth, kVirtualTolerance);
    EXPECT_LE(residentGrowth, kResidentTolerance);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, MapViewSoak, bothBackEnds(), backEndName);
