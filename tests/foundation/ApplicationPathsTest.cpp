/*
 * Checks how paths are mapped into a private engine folder and how writable copies of read-only
 * bundle files are made and refreshed there. The fixture points the application support directory
 * at a temporary folder and collects alert messages, so each test can compare the returned flag,
 * the output path, the files on disk and the alerts. Both redirections are process-wide and are
 * undone after each test. A last, separate test covers the lifetime of the shared platform string.
 */
#include "foundation/QxApplicationPaths.h"
#include "platform/storage/Paths.h"
#include "platform/views/Alert.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The engine folder inside a temporary folder, a bundle of read-only sources beside it and the alerts shown.
class ApplicationPaths : public ::testing::Test
{
protected:
    // Only the bundle folder is created here. The engine folder does not exist yet, so the first
    // successful copy has to create it along the way.
    void SetUp() override
    {
        platform::setApplicationSupportDirectory(mDir.file("support"));
        // The presenter records the message and leaves the answer callback uncalled, so nothing
        // waits for a user.
        platform::setAlertPresenter([this](const platform::Alert& alert, const platform::AlertAnswer&) {
            mAlerts.push_back(alert.mMessage);
        });
        mEngine = mDir.file("support") + "/Tolvane";
        fs::create_directories(mDir.file("bundle"));
    }
    // The presenter captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override
    {
        platform::setAlertPresenter(nullptr);
        platform::setApplicationSupportDirectory("");
    }

    // The file is made read-only for everyone, so a copy that simply kept the source's permissions
    // would fail the owner-write check.
    std::string source(const std::string& name, const std::string& bytes)
    {
        std::string path = mDir.write("bundle/" + name, bytes);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        return path;
    }
    // The absolute source path is appended whole: a source /tmp/x/bundle/venue.db has its copy at
    // the engine folder followed by /tmp/x/bundle/venue.db.
    std::string copyOf(const std::string& sourcePath) { return mEngine + sourcePath; }

    TempDir mDir;
    std::string mEngine;
    std::vector<std::string> mAlerts;
};

} // namespace

TEST_F(ApplicationPaths, MapsPathsIntoTheEngineFolder)
{
    const std::string app = Qx::getApplicationDirectory();
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(Qx::getEngineDirectory(), mEngine);
    struct Case
    {
        std::string path;
        bool mapped;
        std::string expected;
    };
    // A path already in the engine folder stays as it is, one in the application folder has that
    // prefix swapped for the engine folder, and other absolute paths are appended to it. Dots
    // count for the containment check but stay in the result as written. In /data/../../venue.db
    // the first ".." undoes "data" and the second climbs out of the engine folder, so it is
    // refused.
    const Case cases[] = {
        {mEngine + "/maps/venue.db", true, mEngine + "/maps/venue.db"},
        {app + "/maps/venue.db", true, mEngine + "/maps/venue.db"},
        {"/data/venue.db", true, mEngine + "/data/venue.db"},
        {"/data/old/../venue.db", true, mEngine + "/data/old/../venue.db"},
        // A sibling whose name merely starts like the engine folder is outside it.
        {mEngine + "Other/x.db", true, mEngine + mEngine + "Other/x.db"},
        {"/data/../../venue.db", false, "untouched"},
        {mEngine + "/../elsewhere.db", false, "untouched"},
        {app + "/../../../../../../../../../../venue.db", false, "untouched"},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused path leaves the output argument alone.
        std::string result = "untouched";
        EXPECT_EQ(Qx::toWritablePath(c.path, result), c.mapped) << c.path;
        EXPECT_EQ(result, c.expected) << c.path;
    }
}

// The cases run in order on one copy, each starting from the file the previous one left, so they
// cannot be reordered or run singly.
TEST_F(ApplicationPaths, KeepsTheWritableCopyUpToDateAndReportsEveryFailure)
{
    const std::string venue = source("venue.db", "venue-1");
    const std::string copy = copyOf(venue);
    using Step = std::function<void()>;
    const auto setCopyTime = [&](fs::file_time_type time) { fs::last_write_time(copy, time); };
    struct Case
    {
        const char* what;
        Step before;
        std::string source;
        bool createIfMissing;
        bool ok;
        // The output path expected even when the call fails: a missing source still yields its
        // mapped path, while a relative or escaping one leaves the preset text.
        std::string result;
        std::string copyContents; // "" when no copy must exist
        bool alert;
    };
    const Case cases[] = {
        {"first copy, writable though the source is not", [] {}, venue, false, true, copy, "venue-1", false},
        {"same time and size: kept, even if its bytes changed",
         [&] {
             // The time is set again after the write because writing changes it. "LOCAL-1" and
             // "venue-1" are both seven bytes, so time and size match and the local bytes must
             // survive.
             auto time = fs::last_write_time(venue);
             fs::permissions(copy, fs::perms::owner_all);
             std::ofstream(copy, std::ios::binary) << "LOCAL-1";
             setCopyTime(time);
         },
         venue, false, true, copy, "LOCAL-1", false},
        {"source older than the copy: replaced",
         [&] { setCopyTime(fs::last_write_time(venue) + std::chrono::hours(1)); }, venue, false, true, copy,
         "venue-1", false},
        {"source newer than the copy: replaced",
         [&] {
             // Seven bytes again, so only the time differs. Together with the previous case this
             // shows that a difference in either direction triggers a new copy.
             std::ofstream(copy, std::ios::binary) << "LOCAL-2";
             setCopyTime(fs::last_write_time(venue) - std::chrono::hours(1));
         },
         venue, false, true, copy, "venue-1", false},
        {"same time, other size: replaced",
         [&] {
             // Here the times agree and only the size differs, 18 bytes against 7.
             auto time = fs::last_write_time(venue);
             std::ofstream(copy, std::ios::binary) << "longer local bytes";
             setCopyTime(time);
         },
         venue, false, true, copy, "venue-1", false},
        {"missing source", [] {}, mDir.file("bundle/missing.db"), false, false,
         copyOf(mDir.file("bundle/missing.db")), "", true},
        {"missing source, created by the caller", [] {}, mDir.file("bundle/new/places.db"), true, true,
         copyOf(mDir.file("bundle/new/places.db")), "", false},
        {"relative source: ignored silently", [] {}, "bundle/venue.db", false, false, "untouched", "", false},
        {"path leaving the engine folder", [] {}, mDir.file("bundle/../../../../../../../../../etc/x.db"), false,
         false, "untouched", "", true},
    };
    for (const Case& c : cases) {
        c.before();
        // Cleared for each case, so after the loop the list holds just the alerts of the last one,
        // the path that leaves the engine folder.
        mAlerts.clear();
        std::string result = "untouched";
        EXPECT_EQ(Qx::prepareWritableCopy(c.source, c.createIfMissing, result), c.ok) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(!mAlerts.empty(), c.alert) << c.what;
        if (c.copyContents.empty()) {
            // The preset text is not a path, so there is no file to look for.
            if (result != "untouched") {
                EXPECT_FALSE(fs::exists(result)) << c.what;
            }
        } else {
            EXPECT_EQ(readFile(result), c.copyContents) << c.what;
            EXPECT_NE(fs::status(result).permissions() & fs::perms::owner_write, fs::perms::none) << c.what;
        }
    }
    // For a file the caller will create, only the parent folder is made; the loop has already
    // checked that the file itself is absent.
    EXPECT_TRUE(fs::is_directory(fs::path(copyOf(mDir.file("bundle/new/places.db"))).parent_path()));
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_NE(mAlerts[0].find("leaves the engine folder"), std::string::npos) << mAlerts[0];
}

TEST_F(ApplicationPaths, ReportsACopyThatCannotBeWritten)
{
    const std::string venue = source("venue.db", "venue-1");
    // The engine folder's place is taken by a file: no folder, hence no copy, can be made there.
    fs::create_directories(mDir.file("support"));
    // A regular file now holds the engine folder's name, so creating folders below it fails
    // whatever the user's permissions are.
    std::ofstream(mEngine) << "not a folder";
    std::string result;
    EXPECT_FALSE(Qx::prepareWritableCopy(venue, false, result));
    // The mapped path is returned although the copy failed.
    EXPECT_EQ(result, copyOf(venue));
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_NE(mAlerts[0].find(mEngine), std::string::npos) << mAlerts[0];

    mAlerts.clear();
    // Nothing needs copying for a missing source that the caller creates, but its parent folder
    // must still be made, and that failure is reported too.
    EXPECT_FALSE(Qx::prepareWritableCopy(mDir.file("bundle/other.db"), true, result));
    EXPECT_EQ(mAlerts.size(), 1u);
}

// A source that is not a regular file, here a FIFO that nobody writes, is refused at once, not waited on.
TEST_F(ApplicationPaths, RefusesASourceThatIsNotARegularFileWithoutBlocking)
{
    const std::string fifo = mDir.file("bundle/venue.db");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string result;
    // The call runs on its own thread so that a blocking open cannot hang the test. The thread
    // writes to result by reference, so it must finish before this scope ends.
    std::future<bool> copied =
        std::async(std::launch::async, [&] { return Qx::prepareWritableCopy(fifo, false, result); });
    if (copied.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the copy waits for a writer";
        // A writer that comes and goes releases it, so that the test ends.
        while (copied.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            // Opened without blocking, the write end fails at once if no reader is waiting. If one
            // is, the open releases it and the close gives it end of file. The loop repeats this
            // because a single try may come before the reader.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    EXPECT_FALSE(copied.get());
    EXPECT_FALSE(fs::exists(copyOf(fifo)));
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_NE(mAlerts[0].find("Not a regular file"), std::string::npos) << mAlerts[0];
}

// Repeated calls return the same pointer until the release. After that the old pointer is not used
// again, and a new call must produce the same text.
TEST(PlatformString, IsMadeOnceAndReleased)
{
    const std::string* first = qxGetDevKitPlatformPath();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, "Brisculm/2.0/iPhoneSimulator");
    EXPECT_EQ(qxGetDevKitPlatformPath(), first);
    qxReleaseDevKitPlatformPath();
    EXPECT_EQ(*qxGetDevKitPlatformPath(), "Brisculm/2.0/iPhoneSimulator");
    qxReleaseDevKitPlatformPath();
}
