/*
 * Checks how JSON elements become map descriptors, when a descriptor counts as valid or equal to
 * another, and how a list picks one from a whole reply. Single elements go straight through the
 * reader, and their getters are compared with tables of expected values. Lists are built from the
 * same text twice, once from memory and once from a file, and both must answer alike. Malformed,
 * empty or missing input is expected to end in an invalid descriptor or a null answer, not in an
 * exception.
 */
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/bundles/ZQRMapDescriptorReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

using nlohmann::json;

namespace {

// Copies the characters without a terminating zero, so an empty text becomes an empty buffer.
platform::Bytes bytesOf(const std::string& text)
{
    return platform::Bytes(text.begin(), text.end());
}

} // namespace

// The SDK reads data from "2.1.3" (its floor above the engine's own minimum) up to the engine's "2.4.0".
TEST(MapDescriptor, VersionBoundsAreTheSdksOwn)
{
    // The case tables below depend on these two bounds: 2.1.2 and 2.5 are chosen to fall just
    // outside them, so a changed bound needs changed cases.
    EXPECT_EQ(ZQRMapView::getMinDataSDKVersion(), "2.1.3");
    EXPECT_EQ(ZQRMapView::getDataSDKVersion(), "2.4.0");
}

TEST(MapDescriptor, ElementsAreReadAndJudgedByTheSdkTypeAndVersions)
{
    struct Case
    {
        const char* element;
        bool valid;
        int64_t timestamp;
        int32_t secretCode;
        // The minimum in effect after the fallback, not the raw "sdk_min_version" of the element.
        const char* minVersion;
    };
    // A code too large for 32 bits is expected to stop at the limit: 99999999999 reads as
    // 2147483647, where plain truncation would give 1215752191.
    const int32_t maxCode = std::numeric_limits<int32_t>::max();
    // Validity and values are judged separately, so rejected elements still have expected
    // readings. A data version above the engine's passes when its minimum does not exceed it: 3.0
    // with minimum 2.4 is valid. A timestamp of "abc" and one of null both read as 0, but only the
    // null makes the element invalid.
    const Case cases[] = {
        // The plain element: the minimum version falls back to the version.
        {R"({"name": "north/hall", "sdk_type": "qxmap", "sdk_version": "2.4.0"})", true, 0, 0, "2.4.0"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.1.3"})", true, 0, 0, "2.1.3"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4.0", "sdk_min_version": "2.1.3"})", true, 0, 0, "2.1.3"},
        // An explicit empty minimum, one above the data version, a version below the floor.
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4.0", "sdk_min_version": ""})", false, 0, 0, ""},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4.0", "sdk_min_version": "2.5"})", false, 0, 0, "2.5"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.1.2"})", false, 0, 0, "2.1.2"},
        {R"({"sdk_type": "qxmap", "sdk_version": "3.0", "sdk_min_version": "2.4"})", true, 0, 0, "2.4"},
        // The type word is exact; texts of another JSON type read as "".
        {R"({"sdk_type": "QXMAP", "sdk_version": "2.4.0"})", false, 0, 0, "2.4.0"},
        {R"({"sdk_type": "qxmap", "sdk_version": 2.4})", false, 0, 0, ""},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4.0", "sdk_min_version": 2})", false, 0, 0, ""},
        // Timestamps and codes: numbers lose their fraction, texts give their leading integer.
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": 1700000000123, "secret_code": 77})", true,
         1700000000123, 77, "2.4"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": "1700000000123", "secret_code": "77"})", true,
         1700000000123, 77, "2.4"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": 12.9, "secret_code": "-5x"})", true, 12, -5,
         "2.4"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": "abc", "secret_code": 99999999999})", true, 0,
         maxCode, "2.4"},
        // Values of no usable kind are not accepted.
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": null})", false, 0, 0, "2.4"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "secret_code": true})", false, 0, 0, "2.4"},
        {R"({"sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": [1]})", false, 0, 0, "2.4"},
    };
    for (const Case& c : cases) {
        const json element = json::parse(c.element);
        const ZQRMapDescriptor descriptor = ZQRMapDescriptorReader::read(&element);
        EXPECT_EQ(descriptor.isValid(), c.valid) << c.element;
        EXPECT_EQ(descriptor.getTimestamp(), c.timestamp) << c.element;
        EXPECT_EQ(descriptor.getSecretCode(), c.secretCode) << c.element;
        EXPECT_EQ(descriptor.getSDKMinVersion(), c.minVersion) << c.element;
    }

    const json full = json::parse(R"({"name": "north/hall/2", "sdk_type": "qxmap", "sdk_version": "2.4",
        "zip_file": "hall.zip", "path": "/custom/data", "target": "t", "customData_hash": "cd"})");
    const ZQRMapDescriptor descriptor = ZQRMapDescriptorReader::read(&full);
    // The ID is the name with each slash turned into a dot, while the name itself stays as
    // written.
    EXPECT_EQ(descriptor.getID(), "north.hall.2");
    EXPECT_EQ(descriptor.getName(), "north/hall/2");
    EXPECT_EQ(descriptor.getZipFile(), "hall.zip");
    EXPECT_EQ(descriptor.getPath(), "/custom/data");
    EXPECT_EQ(descriptor.getTarget(), "t");
    EXPECT_EQ(descriptor.getCustomDataHash(), "cd");

    // Without data: -1 as timestamp and never valid; the same for an element that is not an object.
    const ZQRMapDescriptor empty = ZQRMapDescriptorReader::read(nullptr);
    // The -1 tells a descriptor without data from an element that merely lacks a timestamp, which
    // reads as 0.
    EXPECT_EQ(empty.getTimestamp(), -1);
    EXPECT_FALSE(empty.isValid());
    // This is a JSON string value, not parsed text; holding the accepted type word does not make
    // it a descriptor.
    const json text = "qxmap";
    EXPECT_FALSE(ZQRMapDescriptorReader::read(&text).isValid());
}

TEST(MapDescriptor, EqualityIgnoresOnlyThePathAndTheCustomDataHash)
{
    const json base = json::parse(R"({"name": "a/b", "sdk_type": "qxmap", "sdk_version": "2.4", "timestamp": 5,
        "secret_code": 3, "zip_file": "z.zip", "target": "t", "path": "p", "customData_hash": "h"})");
    const ZQRMapDescriptor reference = ZQRMapDescriptorReader::read(&base);
    struct Case
    {
        const char* key;
        json value;
        bool equal;
    };
    // Equality works on the values as read, not on the JSON: timestamp "5" equals 5. The names a/b
    // and a.b differ although the slash-to-dot rule gives both the same ID. An explicit minimum of
    // 2.1.3 differs because the base falls back to its version, 2.4.
    const Case cases[] = {
        {"path", "other", true},      {"customData_hash", "", true}, {"name", "a.b", false},
        {"timestamp", "5", true},     {"timestamp", 6, false},       {"secret_code", 4, false},
        {"zip_file", "y.zip", false}, {"target", "u", false},        {"sdk_min_version", "2.1.3", false},
        {"sdk_type", "qxmap", true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so exactly one key is responsible for the outcome.
        json changed = base;
        changed[c.key] = c.value;
        EXPECT_EQ(ZQRMapDescriptorReader::read(&changed).isEqualToMapDescriptor(reference), c.equal) << c.key;
    }
}

TEST(MapDescriptorList, AnswersTheFirstValidDescriptorOrNone)
{
    const char* const valid = R"({"name": "good", "sdk_type": "qxmap", "sdk_version": "2.4.0"})";
    // Its minimum of 9 lies above the engine's 2.4.0, so it can be the first descriptor but not
    // the first valid one.
    const char* const tooNew =
        R"({"name": "new", "sdk_type": "qxmap", "sdk_version": "9", "sdk_min_version": "9"})";
    struct Case
    {
        std::string reply;
        const char* firstValid; // null: none
        const char* first;      // null: none
    };
    // An entry that is not an object keeps its place as an empty descriptor, so the list starting
    // with 1 has a first descriptor named "". Only an array under "maps" in an outer object
    // counts; a bare array or a single object there gives none.
    const Case cases[] = {
        {std::string(R"({"version": "1", "maps": [)") + tooNew + "," + valid + "]}", "good", "new"},
        {std::string(R"({"maps": [1, "x", )") + valid + "]}", "good", ""},
        {R"({"maps": []})", nullptr, nullptr},
        {std::string(R"({"maps": )") + valid + "}", nullptr, nullptr},
        {std::string("[") + valid + "]", nullptr, nullptr},
        {std::string(R"({"maps": [)") + tooNew + "]}", nullptr, "new"},
        {R"({"maps": [{"name": "broken")", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"null", nullptr, nullptr},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The same text as a server's reply and as a bundle's file.
        for (const ZQRMapDescriptorList& list :
             {ZQRMapDescriptorList::initWithData(bytesOf(c.reply)),
              ZQRMapDescriptorList::initWithPath(dir.write("d.json", c.reply))}) {
            const auto firstValid = list.getFirstValidDescriptor();
            const auto first = list.getFirstDescriptor();
            // The placeholder keeps a null answer apart from a descriptor with an empty name, and
            // avoids building a string from a null pointer.
            EXPECT_EQ(firstValid ? firstValid->getName() : "<none>", c.firstValid ? c.firstValid : "<none>")
                << c.reply;
            EXPECT_EQ(first ? first->getName() : "<none>", c.first ? c.first : "<none>") << c.reply;
        }
    }
    const ZQRMapDescriptorList missing = ZQRMapDescriptorList::initWithPath(dir.file("missing.json"));
    EXPECT_EQ(missing.getFirstValidDescriptor(), nullptr);
    EXPECT_EQ(missing.getMBundleDescriptorList(), nullptr);

    const ZQRMapDescriptorList withVersion =
        ZQRMapDescriptorList::initWithData(bytesOf(std::string(R"({"version": "7", "maps": [)") + valid + "]}"));
    ASSERT_NE(withVersion.getMVersion(), nullptr);
    EXPECT_EQ(*withVersion.getMVersion(), "7");
    EXPECT_EQ(withVersion.getMBundleDescriptorList()->size(), 1u);
}

// A reply is downloaded data: one nested hundreds of thousands of levels deep must not overflow the stack of
// whoever copies or walks it; it is no descriptor list at all. Moderate nesting inside an element stays.
TEST(MapDescriptorList, AbsurdlyDeepRepliesGiveAnEmptyList)
{
    const std::string valid = R"({"name": "a/b", "sdk_type": "qxmap", "sdk_version": "2.4.0", "target": "x"})";
    // The brackets balance, so the text is well-formed JSON and only its depth can be the reason
    // for refusing it.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string reply = R"({"maps": [)" + valid + "," + deep + "]}";
    TempDir dir;
    for (const ZQRMapDescriptorList& list :
         {ZQRMapDescriptorList::initWithData(bytesOf(reply)),
          ZQRMapDescriptorList::initWithPath(dir.write("descriptor.json", reply))}) {
        // The whole reply is dropped, including the valid element that stands before the deep one.
        EXPECT_EQ(list.getMBundleDescriptorList(), nullptr);
        EXPECT_EQ(list.getFirstValidDescriptor(), nullptr);
    }

    // A hundred levels must still be accepted, so a depth limit may not be set so low that it
    // loses the valid neighbour.
    const std::string nested = std::string(100, '[') + std::string(100, ']');
    const ZQRMapDescriptorList moderate =
        ZQRMapDescriptorList::initWithData(bytesOf(R"({"maps": [)" + valid + "," + nested + "]}"));
    ASSERT_NE(moderate.getFirstValidDescriptor(), nullptr);
    EXPECT_EQ(moderate.getFirstValidDescriptor()->getName(), "a/b");
}
