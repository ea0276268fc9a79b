/*
 * Checks what the venue builder produces in three ways: by reading a server tree that already
 * exists for the sample venue, by parsing variants of a venue description in process, and by
 * running the builder as a child process. The archive checks hand the zip to a python3 script and
 * compare its entries with the bundle folder on disk, so python3 must be on the path. The QX_ path
 * macros must be defined at compile time, and the sample tree and bundle must exist before the
 * first test runs.
 */
#include "QxVenueDescription.h"
#include "QxVenueServerWriter.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The archive as python3's zipfile reads it, so that the builder's minizip writer is checked by another
// reader: {"bad": the first damaged entry or null, "names": [...], "different": [entries whose bytes are not
// those of the file at the same path below `folder`'s parent]}.
json readArchiveWithPython(const std::string& archive, const std::string& folder, const TempDir& dir)
{
    // normpath drops a trailing slash before dirname, so "x/bundle/" and "x/bundle" both give "x"
    // as the parent. An entry with no file on disk makes open() raise, which ends the script with
    // a non-zero status rather than listing the entry as different.
    const std::string script = dir.write("read.py", R"(import json, os, sys, zipfile
archive, parent = sys.argv[1], os.path.dirname(os.path.normpath(sys.argv[2]))
with zipfile.ZipFile(archive) as z:
    names = z.namelist()
    different = [n for n in names if z.read(n) != open(os.path.join(parent, n), "rb").read()]
    print(json.dumps({"bad": z.testzip(), "names": names, "different": different}))
)");
    const std::string out = dir.file("read.json");
    // The shell does the redirection and splits on spaces, so the paths joined here must contain
    // none.
    const std::string command = "python3 " + script + " " + archive + " " + folder + " > " + out;
    if (std::system(command.c_str()) != 0)
        return json();
    // With exceptions off, malformed output gives a discarded value. Like the null returned above,
    // it is not an object, so callers need only test is_object() before indexing.
    return json::parse(readFile(out), nullptr, false);
}

// Returns the builder's exit code, or -1 when there was no normal exit. The error output goes to
// stderr.txt in `dir`, and each run overwrites that of the run before.
int runBuilder(const std::string& arguments, const TempDir& dir)
{
    const int raw =
        std::system((std::string(QX_VENUE_BUILDER) + " " + arguments + " 2> " + dir.file("stderr.txt")).c_str());
    // std::system gives a wait status, not the exit code: on Linux an exit code of 2 arrives as
    // 512.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

// The build's server tree for the sample venue: the descriptor the SDK accepts, naming an archive beside it
// that holds the bundle as built, byte for byte, under the bundle's folder name.
TEST(VenueServerTree, TheSampleTreeServesTheBundleAndItsDescriptor)
{
    const fs::path tree = fs::path(QX_SAMPLE_SERVER_DIR) / QX_SAMPLE_MAP_HASH;
    const json descriptor = json::parse(readFile((tree / "descriptor.json").string()), nullptr, false);
    ASSERT_TRUE(descriptor.is_object());
    EXPECT_EQ(descriptor.value("version", ""), "1");
    ASSERT_TRUE(descriptor["maps"].is_array());
    // Fatal, because everything below reads the first map.
    ASSERT_EQ(descriptor["maps"].size(), 1u);
    const json& map = descriptor["maps"][0];
    EXPECT_EQ(map.value("name", ""), "Sample Venue");
    EXPECT_EQ(map.value("sdk_type", ""), "qxmap");
    EXPECT_EQ(map.value("sdk_version", ""), "2.4.0");
    EXPECT_EQ(map.value("sdk_min_version", ""), "2.1.3");
    EXPECT_EQ(map.value("timestamp", 0), 1);
    // The fallback differs from the expected value here and in the neighbouring checks, so a
    // missing key fails instead of passing as a default.
    EXPECT_EQ(map.value("secret_code", -1), 0);
    EXPECT_EQ(map.value("customData_hash", "x"), "");
    const std::string zipFile = map.value("zip_file", "");
    EXPECT_EQ(zipFile, std::string(QX_SAMPLE_MAP_HASH) + "-1.zip");
    EXPECT_EQ(readFile((tree / "descriptor.json").string()),
              readFile(std::string(QX_SAMPLE_BUNDLE_DIR) + "/descriptor.json"))
        << "the bundle carries the descriptor the server gives";

    TempDir dir;
    const json archive = readArchiveWithPython((tree / zipFile).string(), QX_SAMPLE_BUNDLE_DIR, dir);
    ASSERT_TRUE(archive.is_object()) << "python3 could not read the archive";
    EXPECT_TRUE(archive["bad"].is_null()) << archive["bad"];
    EXPECT_TRUE(archive["different"].empty()) << archive["different"];
    // The byte comparison covers only entries that are in the archive. A bundle file left out of
    // it shows up only in this count.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(QX_SAMPLE_BUNDLE_DIR))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(archive["names"].size(), files);
    for (const char* name : {"config/qx_config.xml", "config/descriptor.json", "config/map.db"})
        EXPECT_NE(std::find(archive["names"].begin(), archive["names"].end(), name), archive["names"].end())
            << name;
}

// The description's "map" entry: every key optional, with defaults from the venue's name; bad values are
// refused with the entry's path.
TEST(VenueServerTree, TheDescriptionNamesTheMap)
{
    const json office = json::parse(readFile(QX_OFFICE_VENUE));
    // One row per "map" entry. A null `map` leaves the key out, and a null `error` means the parse
    // must succeed; the four expected values are compared only then.
    struct Case
    {
        const char* what;
        json map;
        std::string hash;
        std::string name;
        std::int64_t timestamp;
        std::int32_t secretCode;
        const char* error;
    };
    const std::string venueName = office["name"];
    // The accepted timestamp, 1765000000123, does not fit in 32 bits, while 2147483648 is one
    // above the largest signed 32-bit code. A slash is accepted in the name but refused in the
    // hash.
    const Case cases[] = {
        {"no entry", json(), QxVenueDescription::makeDefaultMapHash(venueName), venueName, 1, 0, nullptr},
        {"every key", json::parse(R"({"hash": "hq_2", "name": "acme/hq", "timestamp": 1765000000123,
                                      "secretCode": -42})"),
         "hq_2", "acme/hq", 1765000000123, -42, nullptr},
        {"not an object", json(5), "", "", 0, 0, "map: expected an object"},
        {"a hash with a slash", json::parse(R"({"hash": "../x"})"), "", "", 0, 0, "map.hash"},
        {"an empty hash", json::parse(R"({"hash": ""})"), "", "", 0, 0, "map.hash"},
        {"timestamp 0", json::parse(R"({"timestamp": 0})"), "", "", 0, 0, "map.timestamp"},
        {"a timestamp in text", json::parse(R"({"timestamp": "12"})"), "", "", 0, 0, "map.timestamp"},
        {"a code beyond 32 bits", json::parse(R"({"secretCode": 2147483648})"), "", "", 0, 0, "map.secretCode"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one row's entry out of the next.
        json venue = office;
        if (!c.map.is_null())
            venue["map"] = c.map;
        QxVenueDescription description;
        std::string error;
        // The text comes from memory; "v.json" is the label the error must carry before the
        // entry's path.
        const bool parsed =
            description.parse(venue.dump(), "v.json", fs::path(QX_OFFICE_VENUE).parent_path(), error);
        if (c.error) {
            EXPECT_FALSE(parsed) << c.what;
            EXPECT_NE(error.find(std::string("v.json: ") + c.error), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_TRUE(parsed) << c.what << ": " << error;
        EXPECT_EQ(description.mMap.mHash, c.hash) << c.what;
        EXPECT_EQ(description.mMap.mName, c.name) << c.what;
        EXPECT_EQ(description.mMap.mTimestamp, c.timestamp) << c.what;
        EXPECT_EQ(description.mMap.mSecretCode, c.secretCode) << c.what;
    }

    struct HashCase
    {
        const char* name;
        const char* hash;
    };
    // Each run of other characters becomes one hyphen, and none stays at the ends: in the second
    // name "ë'" gives the hyphen after "zo", and "é!" with the spaces after it vanishes. A name
    // with nothing left falls back to "map". The underscore is replaced here, though a hash given
    // explicitly may contain one.
    for (const HashCase& c : {HashCase{"Sample Venue", "sample-venue"}, HashCase{"  Zoë's  Café!  ", "zo-s-caf"},
                              HashCase{"***", "map"}, HashCase{"HQ_2", "hq-2"}})
        EXPECT_EQ(QxVenueDescription::makeDefaultMapHash(c.name), c.hash) << c.name;
}

// The command line: --map-hash names the tree's folder, the same venue gives the same archive, and a hash
// that could leave the server folder is refused before anything is written.
TEST(VenueServerTree, TheCommandWritesTheTreeOfTheHashGiven)
{
    TempDir dir;
    for (const char* out : {"a", "b"})
        ASSERT_EQ(runBuilder(std::string(QX_OFFICE_VENUE) + " " + dir.file(out) + "/bundle --server-dir " +
                                 dir.file(out) + "/server --map-hash office-7",
                             dir),
                  0)
            << readFile(dir.file("stderr.txt"));
    const std::string zip = "/server/office-7/office-7-1.zip";
    // Checked first because two empty reads would also compare equal on the next line.
    EXPECT_FALSE(readFile(dir.file("a") + zip).empty());
    // Holds only while nothing that varies between runs, such as the clock or the output folder,
    // gets into the archive's bytes.
    EXPECT_EQ(readFile(dir.file("a") + zip), readFile(dir.file("b") + zip));
    const json descriptor = json::parse(readFile(dir.file("a/server/office-7/descriptor.json")), nullptr, false);
    ASSERT_TRUE(descriptor.is_object());
    EXPECT_EQ(descriptor["maps"][0].value("zip_file", ""), "office-7-1.zip");
    const json archive = readArchiveWithPython(dir.file("a") + zip, dir.file("a/bundle"), dir);
    ASSERT_TRUE(archive.is_object());
    EXPECT_TRUE(archive["bad"].is_null());
    EXPECT_TRUE(archive["different"].empty()) << archive["different"];

    struct Case
    {
        const char* what;
        std::string arguments;
    };
    // Each string follows the venue and bundle arguments, hence the leading space. Joined to
    // c/server, the hash "../x" would lead to c/x, outside the server folder.
    const Case refused[] = {
        {"a hash with a parent step", " --server-dir " + dir.file("c/server") + " --map-hash ../x"},
        {"an option without a value", " --server-dir"},
        {"an option twice", " --server-dir " + dir.file("c/s1") + " --server-dir " + dir.file("c/s2")},
        {"an unknown option", " --server-folder " + dir.file("c/server")},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(runBuilder(std::string(QX_OFFICE_VENUE) + " " + dir.file("c/bundle") + c.arguments, dir), 2)
            << c.what;
        // Every output path in these rows lies under "c", the bundle included, so its absence
        // shows that nothing was written. The rows share it, so a leftover from one would also
        // fail those after it.
        EXPECT_FALSE(fs::exists(dir.file("c"))) << c.what;
    }
}
