/*
 * Checks the helpers that other code leans on: digests used as file names, version comparison,
 * typed reads from JSON, merging, reading JSON files within limits, rounding, and the folder
 * functions. Most tests are tables of input and expected result, run through one call per row.
 * Those that need files work inside a temporary folder. The size limit and the two base folders
 * are settings shared by the whole process, so the tests that change them set them again at their
 * end.
 */
#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"
#include "sdk/utilities/ZQRAccessors.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/utilities/ZQRMath.h"
#include "sdk/utilities/ZQRVersionUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// The digest of the text as the system's sha1sum prints it: an outside reference for encryptX.
std::string sha1sumOf(const TempDir& dir, const std::string& text)
{
    // The text goes through a file and not through the command line, so the shell cannot alter it
    // and its bytes reach the tool unchanged.
    const std::string input = dir.write("sha1-input", text);
    // The check below is not a fatal one, because a fatal check cannot be used in a function that
    // returns a value. A failed pipe therefore leads to an empty result.
    FILE* pipe = ::popen(("sha1sum < " + input).c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char line[128] = {};
    if (pipe) {
        if (!std::fgets(line, sizeof line, pipe))
            line[0] = '\0';
        ::pclose(pipe);
    }
    // The tool prints 40 hexadecimal digits followed by a file mark. A shorter or empty line is
    // returned as it is and then fails the comparison.
    return std::string(line).substr(0, 40);
}

} // namespace

TEST(Utilities, DigestsNameFilesSafely)
{
    struct Case
    {
        std::string text;
        std::string encrypted;
    };
    // Python's hashlib and base64 gave the expected names. "abc" needs both replacements and loses one "=";
    // non-ASCII text is hashed as its UTF-8 bytes; the text ends at a NUL.
    const Case cases[] = {
        {"abc", "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0"},
        {"Z\xc3\xbcrich", "QlFoXgbKtjVXjHKx9fIh6YQKBaxNjyQEvkF3qof5kH0"},
        {"", "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU"},
        {std::string("abc\0def", 7), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0"},
    };
    for (const Case& c : cases) {
        const std::string name = ZQRCryptography::encrypt(c.text);
        EXPECT_EQ(name, c.encrypted) << c.text;
        // A 32-byte digest takes 44 Base64 characters, the last of them padding, which leaves 43
        // whatever the length of the text.
        EXPECT_EQ(name.size(), 43u);
        // A slash would split the name into folders, so none may be left in it.
        EXPECT_EQ(name.find_first_of("/+="), std::string::npos);
    }

    TempDir dir;
    for (const std::string text : {"abc", "map-hash-0123456789", "Z\xc3\xbcrich \xe2\x9c\x93"}) {
        const std::string digest = ZQRCryptography::encryptX(text);
        EXPECT_EQ(digest, sha1sumOf(dir, text)) << text;
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(Utilities, VersionsCompareByNumericComponents)
{
    struct Case
    {
        const char* first;
        const char* second;
        int expected;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", 0},   {"1.10", "1.9", 1},     {"1.2.1", "1.2", 1},   {"2.1.2", "2.1.3", -1},
        {"1.2.0.0", "1.2", 0}, {"1.2", "1.2.0.1", -1}, {"2.4.0", "2.1.3", 1}, {"", "0", 0},
        {"2.x", "2.0", 0},     {"3", "2.99.99", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZQRVersionUtils::compareVersions(c.first, c.second), c.expected) << c.first << " / " << c.second;
        // Swapping the arguments must flip the sign, so each row tests both directions.
        EXPECT_EQ(ZQRVersionUtils::compareVersions(c.second, c.first), -c.expected)
            << c.second << " / " << c.first;
    }
}

TEST(Utilities, AccessorsReadTypedValuesWithFallbacks)
{
    // The keys say what each value is there for. One key in the table, "absent", is left out on
    // purpose and must behave like null.
    const json object = json::parse(R"({
        "null": null, "text": "hello", "yes": "  yes", "True": "True", "zero": "000", "signedOne": "-001",
        "no": "no", "leading": " 42abc", "negative": "-17.9", "none": "abc", "float": 2.75, "negFloat": -2.75,
        "int": 7, "zeroNumber": 0, "bool": true, "array": [1], "object": {"a": 1}, "exp": "1.5e2x",
        "huge": "99999999999999999999", "hex": "0x1A", "inf": "inf"
    })");
    const json notAnObject = json::array({1, 2});

    struct Case
    {
        const char* key;
        // Empty for values that are not strings: a number is not turned into text.
        std::string string;
        // Because the fallback is true, a false in this column can only come from reading the
        // value. Strings count as true when they start, after spaces, sign and zeros, with a digit
        // from 1 to 9 or with yes or true.
        bool truth;      // boolForKey with fallback true
        // Takes the leading number of a string and cuts toward zero: "-17.9" gives -17. A string
        // without a number gives 0 and not the fallback, which is kept for missing values, null,
        // arrays and objects.
        int64_t integer; // integerForKey with fallback -99
        // Reads exponents, which the integer column does not: "1.5e2x" is 150 here and 1 there.
        double real;     // doubleForKey with fallback -99.5
    };
    // A string too large for the type stops at this value instead of wrapping round.
    const int64_t max = std::numeric_limits<int64_t>::max();
    const Case cases[] = {
        {"null", "", true, -99, -99.5},      {"absent", "", true, -99, -99.5},
        {"text", "hello", false, 0, 0},      {"yes", "  yes", true, 0, 0},
        {"True", "True", true, 0, 0},        {"zero", "000", false, 0, 0},
        {"signedOne", "-001", true, -1, -1}, {"no", "no", false, 0, 0},
        {"leading", " 42abc", true, 42, 42}, {"negative", "-17.9", true, -17, -17.9},
        {"none", "abc", false, 0, 0},        {"float", "", true, 2, 2.75},
        {"negFloat", "", true, -2, -2.75},   {"int", "", true, 7, 7},
        {"zeroNumber", "", false, 0, 0},     {"bool", "", true, 1, 1},
        {"array", "", true, -99, -99.5},     {"object", "", true, -99, -99.5},
        {"exp", "1.5e2x", true, 1, 150},     {"huge", "99999999999999999999", true, max, 1e20},
        {"hex", "0x1A", false, 0, 0},        {"inf", "inf", false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZQRAccessors::stringForKey(object, c.key), c.string) << c.key;
        EXPECT_EQ(ZQRAccessors::boolForKey(object, c.key, true), c.truth) << c.key;
        EXPECT_EQ(ZQRAccessors::integerForKey(object, c.key, -99), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(ZQRAccessors::doubleForKey(object, c.key, -99.5), c.real) << c.key;
        EXPECT_FLOAT_EQ(ZQRAccessors::floatForKey(object, c.key, -99.5f), static_cast<float>(c.real)) << c.key;
    }
    // JSON null is no value; only an object or array is given back as one.
    EXPECT_EQ(ZQRAccessors::objectOrNilForKey(object, "null"), nullptr);
    // The pointer is dereferenced next, so null has to end the test here.
    ASSERT_NE(ZQRAccessors::objectOrNilForKey(object, "text"), nullptr);
    EXPECT_EQ(*ZQRAccessors::objectOrNilForKey(object, "text"), "hello");
    EXPECT_EQ(ZQRAccessors::arrayForKey(object, "object"), nullptr);
    EXPECT_EQ(ZQRAccessors::dictionaryForKey(object, "array"), nullptr);
    ASSERT_NE(ZQRAccessors::arrayForKey(object, "array"), nullptr);
    EXPECT_EQ(ZQRAccessors::dictionaryForKey(object, "object")->at("a"), 1);
    // A container that is not an object gives the fallbacks; the key "0" is not taken as an index
    // into the array.
    EXPECT_EQ(ZQRAccessors::stringForKey(notAnObject, "0"), "");
    EXPECT_EQ(ZQRAccessors::integerForKey(notAnObject, "0", 5), 5);
}

TEST(Utilities, MergesCombineTreesAndKeepMismatchedBaseValues)
{
    struct Case
    {
        const char* base;
        const char* overlay;
        const char* expected;
    };
    const Case cases[] = {
        // Arrays unite without repeats (1 and 1.0 are one value); objects merge at every depth.
        {R"({"a": [1, 2]})", R"({"a": [2, 3, 1.0]})", R"({"a": [1, 2, 3]})"},
        {R"({"a": {"b": {"c": 1, "d": 2}}})", R"({"a": {"b": {"d": 3, "e": [4]}}})",
         R"({"a": {"b": {"c": 1, "d": 3, "e": [4]}}})"},
        // An object or array meeting another kind leaves the base's value; anything else replaces it.
        {R"({"a": 5, "b": "x"})", R"({"a": {"c": 1}, "b": [1]})", R"({"a": 5, "b": "x"})"},
        {R"({"a": {"c": 1}, "b": [1]})", R"({"a": 5, "b": null})", R"({"a": 5, "b": null})"},
        {R"({})", R"({"n": {"m": []}})", R"({"n": {"m": []}})"},
        // Bases and overlays that are not objects count as empty.
        {R"([1])", R"({"a": 1})", R"({"a": 1})"},
        {R"({"a": 1})", R"("text")", R"({"a": 1})"},
    };
    for (const Case& c : cases) {
        // The results are compared as parsed JSON, so the order of keys does not matter, while the
        // order of array elements does: the base's come first, then the new ones.
        const json merged = ZQRJson::dictionaryByMerging(json::parse(c.base), json::parse(c.overlay));
        EXPECT_EQ(merged, json::parse(c.expected)) << c.base << " + " << c.overlay;
    }
    // A null base counts as empty, and repeats within the overlay alone are dropped as well.
    EXPECT_EQ(ZQRJson::arrayByMerging(json(), json::parse("[3, 3, \"a\"]")), json::parse("[3, \"a\"]"));
    // Objects inside arrays are compared as whole values and are not merged with each other.
    EXPECT_EQ(ZQRJson::arrayByMerging(json::parse("[{\"x\": 1}]"), json::parse("[{\"x\": 1}, {\"x\": 2}]")),
              json::parse("[{\"x\": 1}, {\"x\": 2}]"));
}

TEST(Utilities, JsonFilesGiveTheirTopObjectOrNothing)
{
    TempDir dir;
    struct Case
    {
        const char* content;
        const char* expected;
    };
    // Only an object at the top is accepted. An array, a bare string, an empty file and a cut-off
    // one all give the same empty object.
    const Case cases[] = {
        {R"({"maps": [{"name": "a/b"}], "version": "1"})", R"({"maps": [{"name": "a/b"}], "version": "1"})"},
        {R"([{"name": "a/b"}])", "{}"},
        {R"({"truncated": )", "{}"},
        {"", "{}"},
        {"\"text\"", "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQRJson::initWithJsonFile(dir.write("file.json", c.content)), json::parse(c.expected))
            << c.content;
    EXPECT_EQ(ZQRJson::initWithJsonFile(dir.file("missing.json")), json::object());
    // This path is the folder itself, which exists but cannot be read as a file.
    EXPECT_EQ(ZQRJson::initWithJsonFile(dir.file("")), json::object());

    // Nesting: 512 levels read; deeper is refused before anything walks the tree (a downloaded file 20000
    // levels deep overflowed the stack when the tree was copied). Brackets in strings do not count.
    const auto nested = [](size_t levels, const std::string& inner) {
        // The outer object is one level and the brackets are the rest: nested(3, "1") gives {"a":
        // [[1]]}.
        return "{\"a\": " + std::string(levels - 1, '[') + inner + std::string(levels - 1, ']') + "}";
    };
    EXPECT_NE(ZQRJson::initWithJsonFile(dir.write("deep.json", nested(512, "1"))), json::object());
    EXPECT_EQ(ZQRJson::initWithJsonFile(dir.write("deep.json", nested(513, "1"))), json::object());
    EXPECT_EQ(ZQRJson::initWithJsonFile(dir.write("deep.json", nested(20000, "1"))), json::object());
    // A thousand brackets inside a string are far over the limit, yet the file is read. The
    // escaped quote after them checks that it is not taken for the end of the string.
    EXPECT_EQ(ZQRJson::initWithJsonFile(dir.write("deep.json", "{\"a\": \"" + std::string(1000, '[') + "\\\"\"}")),
              json::parse("{\"a\": \"" + std::string(1000, '[') + "\\\"\"}"));
}

// A JSON file is read whole only up to the setting's size; what is refused says which file and why.
TEST(Utilities, JsonFilesOverTheLimitOrNotFilesAreRefusedNamingThem)
{
    TempDir dir;
    EXPECT_EQ(ZQRJson::getMaxFileBytes(), ZQRJson::mscDefaultMaxFileBytes);
    const std::string small = dir.write("small.json", R"({"a": 1})");
    // 7 characters before the filling, 100 of it and 2 after make 109 bytes, over the limit of 64
    // set below; the small file has 8.
    const std::string large = dir.write("large.json", R"({"a": ")" + std::string(100, 'x') + R"("})");
    ZQRJson::setMaxFileBytes(64);
    struct Case
    {
        std::string path;
        bool read;
        // A part of the message to look for. The empty text of the first row is found in any
        // message, so that row checks only the document.
        const char* reason;
    };
    // The rows fail at different stages: size, kind of file, syntax, kind of top value. The device
    // file would deliver bytes without end, so it has to be refused before it is read whole.
    const Case cases[] = {
        {small, true, ""},
        {large, false, "Larger than the limit of 64 bytes"},
        {"/dev/zero", false, "Not a readable regular file"},
        {dir.file(""), false, "Not a readable regular file"},
        {dir.write("list.json", "[1]"), false, "does not hold a JSON object"},
        {dir.write("broken.json", "{"), false, "is not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::Error error;
        const json document = ZQRJson::initWithJsonFile(c.path, &error);
        EXPECT_EQ(document.empty(), !c.read);
        EXPECT_NE(error.mReason.find(c.reason), std::string::npos) << error.mReason;
        if (!c.read) {
            // The message names a folder without its closing slash, so the slash is taken off
            // before searching.
            const std::string named = c.path.back() == '/' ? c.path.substr(0, c.path.size() - 1) : c.path;
            EXPECT_NE(error.mReason.find(named), std::string::npos) << error.mReason;
        }
    }
    // The limit is shared by the whole process, so it goes back to the default. The large file is
    // then read, which shows that only the limit had kept it out.
    ZQRJson::setMaxFileBytes(ZQRJson::mscDefaultMaxFileBytes);
    EXPECT_EQ(ZQRJson::initWithJsonFile(large).size(), 1u);
}

TEST(Utilities, MathRoundsUpAndComparesWithinAPrecision)
{
    struct Rounding
    {
        int64_t value;
        int64_t multiple;
        int64_t expected;
    };
    const int64_t max = std::numeric_limits<int64_t>::max();
    const int64_t min = std::numeric_limits<int64_t>::min();
    // A multiple of 0 gives the value back instead of dividing by it. Near the upper end the
    // result stops at max, since the next multiple of 1000 does not fit. Dividing min by -1 would
    // overflow, so that pair needs care too.
    const Rounding roundings[] = {
        {10, 4, 12}, {12, 4, 12}, {7, 0, 7},      {-5, 4, 0},           {-8, 4, -8},
        {0, 5, 0},   {1, 1, 1},   {min, -1, min}, {max - 1, 1000, max}, {10, -4, 4},
    };
    for (const Rounding& r : roundings)
        EXPECT_EQ(ZQRMath::roundUp(r.value, r.multiple), r.expected) << r.value << " to " << r.multiple;

    EXPECT_TRUE(ZQRMath::compare(1.0, 1.05, 0.1));
    EXPECT_FALSE(ZQRMath::compare(1.0, 1.05, 0.01));
    EXPECT_TRUE(ZQRMath::compare(-2.0, -2.0, 0.0));
    // The precision itself still counts as equal. 0.5 is exact in binary, so this row tests the
    // boundary without rounding error.
    EXPECT_TRUE(ZQRMath::compare(0.0, 0.5, 0.5));
}

TEST(Utilities, FoldersLieBelowTheUsersFoldersAndSearchesWalkInOrder)
{
    TempDir dir;
    // Both base folders are moved below the temporary folder, so nothing is written to the user's
    // own.
    platform::setCachesDirectory(dir.file("caches"));
    platform::setApplicationSupportDirectory(dir.file("support"));
    EXPECT_EQ(ZQRFiles::persistentDirectory(), dir.file("support/Tolvane"));
    // Asking for the persistent folder only gives its path, while asking for the temporary one
    // also creates it, as the check two lines below shows.
    EXPECT_FALSE(ZQRFiles::pathExists(ZQRFiles::persistentDirectory()));
    EXPECT_EQ(ZQRFiles::tempDirectory(), dir.file("caches/Tolvane"));
    EXPECT_TRUE(ZQRFiles::pathExists(dir.file("caches/Tolvane")));

    // A bundle with "resources" two levels down and qx_config.xml deeper still; "a" sorts before "b".
    const std::string root = dir.file("bundle");
    // None of the folders above exist yet, so this also shows that missing parents are created.
    ASSERT_TRUE(ZQRFiles::createPath(root + "/b/resources"));
    ASSERT_TRUE(ZQRFiles::createPath(root + "/a/x/resources"));
    ASSERT_TRUE(ZQRFiles::createPath(root + "/a/x/y"));
    ZQRFiles::writeData(platform::Bytes{'<', 'q', '/', '>'}, root + "/a/x/y/qx_config.xml");
    // The search goes to the bottom of "a" before it looks at "b". The match under "b" is one
    // level higher, and a search level by level would have found that one.
    EXPECT_EQ(ZQRFiles::pathForResource("resources", root), root + "/a/x/resources");
    EXPECT_EQ(ZQRFiles::pathForResource("qx_config.xml", root), root + "/a/x/y/qx_config.xml");
    EXPECT_EQ(ZQRFiles::pathForResource("resources", root + "/b"), root + "/b/resources");
    EXPECT_EQ(ZQRFiles::pathForResource("descriptor.json", root), std::nullopt);
    // A missing start folder is treated as one without a match, not as an error.
    EXPECT_EQ(ZQRFiles::pathForResource("resources", dir.file("missing")), std::nullopt);

    // writeData replaces a folder standing at the path, atomically and with exactly the new bytes.
    ZQRFiles::writeData(platform::Bytes{'z'}, root + "/a");
    platform::Bytes bytes;
    ASSERT_TRUE(platform::readFile(root + "/a", bytes));
    EXPECT_EQ(bytes, platform::Bytes{'z'});
    // The folder still has contents, so they are deleted with it. The second call finds nothing to
    // delete and says so by returning false.
    EXPECT_TRUE(ZQRFiles::deletePath(root));
    EXPECT_FALSE(ZQRFiles::pathExists(root));
    EXPECT_FALSE(ZQRFiles::deletePath(root));

    // The overrides hold for the whole process and would otherwise still point into this test's
    // folder.
    platform::setCachesDirectory("");
    platform::setApplicationSupportDirectory("");
}
