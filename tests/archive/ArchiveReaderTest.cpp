/*
 * Exercises archive reading and writing end to end with GoogleTest. Small object graphs go through
 * a harness to bytes, which are read back whole or after being altered, and each test checks both
 * the returned object and the error code. The bytes are a header (magic, filter count, then a name
 * and options per filter) followed by the body, so tests cut at the header length to splice,
 * compare or corrupt one part. When the writer and reader are driven directly, the order is
 * header, then nodes, then filters for writing, and header, filters, nodes for reading. Cipher
 * settings are process-wide state shared by the encryption tests.
 */
#include "ArchiveTestSupport.h"
#include "support/Hex.h"
#include "support/LargestAllocation.h"

#include "ciphers/QxCipherSettings.h"
#include "ciphers/QxRC4Context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <zlib.h>

namespace {

// Supplies the four payload bytes that hand-built zlib stages put after their 0x83 marker. The
// value is signed so that a case can pass a negative length such as -5.
std::string littleEndian(int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

QxRefPtr<QxBoundingSphere> sphere(float x, float radius)
{
    // Only x and the radius vary. The fixed 2 and 3 are the values expectSmallGraph looks for in
    // the centre.
    return QxRefPtr<QxBoundingSphere>(new QxBoundingSphere(QxVec3f(x, 2, 3), radius));
}

// graph{A, inner{A, B}, B}: two spheres, each referenced twice.
QxRefPtr<TestHolder> smallGraph()
{
    QxRefPtr<QxBoundingSphere> a = sphere(1, 0.5f);
    QxRefPtr<QxBoundingSphere> b = sphere(4, 2.0f);
    QxRefPtr<TestHolder> inner(new TestHolder());
    inner->mName = "inner node";
    inner->mChildren = {a, b};
    QxRefPtr<TestHolder> graph(new TestHolder());
    graph->mName = "graph";
    // The order matters to expectSmallGraph, which takes the inner holder from index 1 and
    // compares index 0 with the inner holder's first child and index 2 with its second.
    graph->mChildren = {a, inner, b};
    return graph;
}

// Checks structure, sharing and values of what smallGraph built. An ASSERT here returns from this
// helper only, so the calling test carries on after a failure. The static_casts do no type check,
// so this must only be given a graph written from smallGraph.
void expectSmallGraph(const QxRefPtr<QxObject>& object)
{
    ASSERT_TRUE(object);
    auto* graph = static_cast<TestHolder*>(object.get());
    EXPECT_EQ(graph->mName, "graph");
    ASSERT_EQ(graph->mChildren.size(), 3u);
    auto* inner = static_cast<TestHolder*>(graph->mChildren[1].get());
    EXPECT_EQ(inner->mName, "inner node");
    ASSERT_EQ(inner->mChildren.size(), 2u);
    // Objects written once and referenced twice come back as one object.
    EXPECT_EQ(graph->mChildren[0], inner->mChildren[0]);
    EXPECT_EQ(graph->mChildren[2], inner->mChildren[1]);
    auto* b = static_cast<QxBoundingSphere*>(graph->mChildren[2].get());
    EXPECT_EQ(b->getCenter(), QxVec3f(4, 2, 3));
    EXPECT_EQ(b->getRadius(), 2.0f);
}

std::string zlibCompress(const std::string& bytes)
{
    // compressBound gives the worst-case size, so compress2 cannot run out of room. compressedSize
    // goes in as the capacity and comes out as the bytes really written, which the resize below
    // then trims to.
    std::string compressed(compressBound(bytes.size()), '\0');
    uLongf compressedSize = compressed.size();
    // An EXPECT rather than an ASSERT, because GoogleTest's fatal macros need a function returning
    // void and this one returns a string.
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                        reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9),
              Z_OK);
    compressed.resize(compressedSize);
    return compressed;
}

const std::string kMagic = "81 84 51 53 47 34";
// One filter entry: 83 and four bytes hold the count 1, then the name is 81, 80 plus its length,
// and its characters, then empty options are 81 80. That is 5 + 6 + 2 = 13 bytes, and with the 6
// of kMagic a one-filter header takes 19.
const std::string kNullFilter = "83 01 00 00 00 81 84 6E 75 6C 6C 81 80";

} // namespace

// Joins hand-written headers to the body of a real archive, so the body is good and the outcome
// depends on the header alone.
TEST(ArchiveReader, HeaderIsValidatedBeforeTheBody)
{
    ArchiveHarness harness;
    const std::string archive = harness.writeBinary(sphere(1, 0.5f).get());
    // Drops the default header, 6 bytes of magic and 13 of null filter entry, leaving only the
    // encoded sphere.
    const std::string body = archive.substr(19);
    struct Case
    {
        const char* what;
        std::string header;
        bool reads;
        QxArchiveError error;
    };
    const Case cases[] = {
        {"one null filter", kMagic + " " + kNullFilter, true, QxArchiveError::eNone},
        {"no filter count", kMagic + " 83 00 00 00 00", true, QxArchiveError::eNone},
        {"wrong magic", "81 84 51 53 47 35 " + kNullFilter, false, QxArchiveError::eMalformed},
        {"short magic", "81 83 51 53 47 " + kNullFilter, false, QxArchiveError::eMalformed},
        {"count not an Int", kMagic + " 84 01 00 00 00 81 84 6E 75 6C 6C 81 80", false,
         QxArchiveError::eMalformed},
        {"unknown filter", kMagic + " 83 01 00 00 00 81 84 6C 7A 6D 61 81 80", false, QxArchiveError::eMalformed},
        {"filter without options", kMagic + " 83 01 00 00 00 81 84 6E 75 6C 6C 83", false,
         QxArchiveError::eMalformed},
        {"ends in the filter list", kMagic + " 83 02 00 00 00 81 84 6E 75 6C 6C 81 80", false,
         QxArchiveError::eTruncated},
    };
    for (const Case& c : cases) {
        // The truncated case announces two filters but lists one. It must get no body, or the
        // reader would take body bytes for the second filter entry and not run out of input.
        const std::string bytes = unhex(c.header) + (c.error == QxArchiveError::eTruncated ? "" : body);
        QxArchiveError error;
        QxRefPtr<QxObject> object = harness.readBinary(bytes, &error);
        EXPECT_EQ(object.valid(), c.reads) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(ArchiveReader, NodeOfAnUnknownClassIsSkippedWhole)
{
    ArchiveHarness harness;
    // holder{"before", unknown{3, nested{"deep"}, 4.5}, 7}: the unknown class has a nested object of its
    // own, so a skip that misses a single byte would desynchronise what follows.
    QxRefPtr<QxClassSerializer> root(new QxClassSerializer("root", "QxObject", 1));
    root->setObjectId(1);
    root->addValue("name", std::string("before"));
    QxRefPtr<QxClassSerializer> unknown(new QxClassSerializer("mystery", "QxFutureThing", 3));
    unknown->setObjectId(2);
    // The unknown node holds values before and after its nested object, so skipping has to resume
    // correctly inside the node as well as after it.
    unknown->addValue("a", int32_t(3));
    QxRefPtr<QxClassSerializer> nested(new QxClassSerializer("nested", "QxOtherFutureThing", 1));
    nested->setObjectId(3);
    nested->addValue("text", std::string("deep"));
    unknown->addChild(nested.get());
    unknown->addValue("b", 4.5f);
    root->addChild(unknown.get());
    root->addValue("after", int32_t(7));

    std::ostringstream out;
    QxArchiveWriter writer(&harness.mFilters);
    ASSERT_TRUE(writer.writeHeader(new QxArchiveBinaryOutputStream(&out, harness.mIds)));
    writer.writeNode(root.get());
    ASSERT_TRUE(writer.applyFilters());
    // No filter was added, yet the header is still 19 bytes because the writer records a null
    // filter in that case. The rest must match the size the root node computes for itself.
    EXPECT_EQ(out.str().size(), 19u + root->getEncodedSize());

    std::istringstream in(out.str());
    QxArchiveReader reader(&harness.mClasses, &harness.mFilters);
    ASSERT_TRUE(reader.readHeader(new QxArchiveBinaryInputStream(&in, harness.mIds)));
    ASSERT_TRUE(reader.applyFilters());
    QxRefPtr<QxArchiveNode> read = reader.readNode();
    ASSERT_TRUE(read);
    EXPECT_EQ(reader.getError(), QxArchiveError::eNone);
    const QxArchiveObjectNode* node = read->asObjectNode();
    // Of the three things added to the root only two remain. The unknown object leaves no
    // placeholder, so "after" moves from index 2 to index 1.
    ASSERT_EQ(node->getChildCount(), 2u);
    // The cast result is asserted before use, so a child of another type fails the test instead of
    // being dereferenced as null.
    ASSERT_TRUE(QxArchiveValue<std::string>::cast(node->getChild(0)));
    EXPECT_EQ(QxArchiveValue<std::string>::cast(node->getChild(0))->getValue(), "before");
    ASSERT_TRUE(QxArchiveValue<int32_t>::cast(node->getChild(1)));
    EXPECT_EQ(QxArchiveValue<int32_t>::cast(node->getChild(1))->getValue(), 7);
}

TEST(ArchiveReader, FiltersRoundTrip)
{
    ArchiveHarness harness;
    using Filters = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        Filters filters;
        std::vector<std::string> header;
        // Expected second byte of the zlib stream, or -1 to skip the check. It is only given for a
        // lone zlib filter, since the offset computed below assumes a single filter entry and a
        // stage that nothing else has transformed.
        int zlibLevelByte;
    };
    const Case cases[] = {
        {{}, {"null"}, -1},
        {{{"null", "ignored"}}, {"null"}, -1},
        {{{"zlib", ""}}, {"zlib"}, 0x9C},
        {{{"zlib", "level=1"}}, {"zlib"}, 0x01},
        {{{"zlib", "level=9"}}, {"zlib"}, 0xDA},
        {{{"null", ""}, {"zlib", "level=9"}}, {"null", "zlib"}, -1},
        {{{"zlib", ""}, {"zlib", "level=1"}}, {"zlib", "zlib"}, -1},
        {{{"encryption", ""}}, {"encryption"}, -1},
        {{{"encryption", "options change nothing"}}, {"encryption"}, -1},
        {{{"encryption", ""}, {"zlib", ""}}, {"encryption", "zlib"}, -1},
        {{{"zlib", ""}, {"encryption", ""}}, {"zlib", "encryption"}, -1},
    };
    QxRefPtr<TestHolder> graph = smallGraph();
    for (const Case& c : cases) {
        const std::string bytes = harness.writeBinary(graph.get(), c.filters);
        ASSERT_FALSE(bytes.empty());
        // The terms of the offset are magic, count, name, the two bytes that introduce the
        // options, the options text and the size node. Empty options give 24, and "level=1" with
        // its 7 characters gives 31.
        if (c.zlibLevelByte >= 0) {
            // After the header, the zlib stage: its "size" node (83 and four bytes), then the stream header
            // 78 xx, whose second byte names the level.
            const size_t stage = 6 + 5 + 6 + 2 + c.filters[0].second.size() + 5;
            EXPECT_EQ(static_cast<unsigned char>(bytes[stage]), 0x78);
            EXPECT_EQ(static_cast<unsigned char>(bytes[stage + 1]), c.zlibLevelByte) << c.filters[0].second;
        }
        // This first reader stops after the header, just to see the recorded filter names. The
        // full read on line end uses the bytes again from the start.
        std::istringstream in(bytes);
        QxArchiveReader reader(&harness.mClasses, &harness.mFilters);
        ASSERT_TRUE(reader.readHeader(new QxArchiveBinaryInputStream(&in, harness.mIds)));
        EXPECT_EQ(reader.getFilterNames(), c.header);
        expectSmallGraph(harness.readBinary(bytes));
    }

    // The enciphered body differs from the plain one; the same archive enciphered twice is the plain one.
    const std::string plain = harness.writeBinary(graph.get());
    const std::string enciphered = harness.writeBinary(graph.get(), {{"encryption", ""}});
    const size_t plainHeader = 19;
    // Magic 6, count 5, the ten-letter name with its two leading bytes 12 (written as 6 + 6), and
    // empty options 2, so the body starts at 25.
    const size_t cipherHeader = 6 + 5 + 6 + 6 + 2;
    // RC4 is a stream cipher and adds no padding, so the body keeps its length and only the header
    // grows.
    EXPECT_EQ(enciphered.size() - cipherHeader, plain.size() - plainHeader);
    EXPECT_NE(enciphered.substr(cipherHeader), plain.substr(plainHeader));
    const std::string twice = harness.writeBinary(graph.get(), {{"encryption", ""}, {"encryption", ""}});
    // A second entry adds 12 + 2 header bytes, so the body starts at 39. Both passes XOR the same
    // keystream over the body, which cancels out and leaves the plain bytes.
    EXPECT_EQ(twice.substr(cipherHeader + 12 + 2), plain.substr(plainHeader));

    // A level zlib does not accept writes nothing and fails.
    QxArchiveWriter writer(&harness.mFilters);
    std::ostringstream out;
    writer.addFilter("zlib", "level=12");
    // The header is written successfully even with the bad level, because the options are only
    // acted on in applyFilters. The size is therefore taken in between, to show that the failing
    // step adds nothing.
    ASSERT_TRUE(writer.writeHeader(new QxArchiveBinaryOutputStream(&out, harness.mIds)));
    const size_t headerSize = out.str().size();
    EXPECT_FALSE(writer.applyFilters());
    EXPECT_EQ(out.str().size(), headerSize);
    // A filter that is not registered: nothing at all is written.
    QxArchiveWriter unknown(&harness.mFilters);
    std::ostringstream none;
    unknown.addFilter("lzma", "");
    EXPECT_FALSE(unknown.writeHeader(new QxArchiveBinaryOutputStream(&none, harness.mIds)));
    EXPECT_TRUE(none.str().empty());
}

namespace {

// Puts the process-wide cipher settings back to the built-in ones when a test leaves, failed or not.
struct CipherSettingsGuard
{
    // A failed ASSERT returns from the test early, so the reset sits in a destructor. Without it,
    // changed settings would leak into later tests in the same process.
    ~CipherSettingsGuard() { QxCipherSettings::setCurrent(QxCipherSettings::getDefaults()); }
};

} // namespace

// The encryption filter keys its cipher from the current settings at each use: their key and archive tweak
// (not the .qxe tweak). An archive is readable exactly while the settings it was written with are current.
TEST(ArchiveReader, EncryptionFollowsTheCurrentCipherSettings)
{
    CipherSettingsGuard guard;
    ArchiveHarness harness;
    QxRefPtr<TestHolder> graph = smallGraph();
    const size_t plainHeader = 19;
    const size_t cipherHeader = 6 + 5 + 6 + 6 + 2;
    const QxCipherSettings defaults = QxCipherSettings::getDefaults();
    const std::string withDefaults = harness.writeBinary(graph.get(), {{"encryption", ""}});
    ASSERT_FALSE(withDefaults.empty());

    // The body is the plain body through the default key with the archive tweak.
    std::string expected = harness.writeBinary(graph.get()).substr(plainHeader);
    // Repeats the filter's work independently of the archive code. crypt works in place, so
    // expected turns from the plain body into the enciphered one.
    QxRC4Context context;
    ASSERT_TRUE(
        context.setKey(defaults.mKey.data(), QxCipherSettings::mscKeyLength, defaults.mArchiveFilterTweak));
    context.crypt(reinterpret_cast<unsigned char*>(expected.data()), static_cast<unsigned>(expected.size()));
    EXPECT_EQ(withDefaults.substr(cipherHeader), expected);

    struct Case
    {
        const char* what;
        // Applied to a copy of the defaults, so the cases do not build on each other.
        std::function<void(QxCipherSettings&)> change;
        bool readsDefaultArchive;
    };
    // The key changes touch one bit each, one near the start and one in the last byte, so a cipher
    // setup that ignored the tail of the key would be caught. The .qxe tweak case is the control:
    // it must make no difference to archives.
    const Case cases[] = {
        {"another key", [](QxCipherSettings& s) { s.mKey[3] ^= 0x01; }, false},
        {"another last key byte", [](QxCipherSettings& s) { s.mKey[QxCipherSettings::mscKeyLength - 1] ^= 0x80; },
         false},
        {"another archive tweak", [](QxCipherSettings& s) { ++s.mArchiveFilterTweak; }, false},
        {"another .qxe tweak only", [](QxCipherSettings& s) { s.mQxeTweak += 7; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxCipherSettings replaced = defaults;
        c.change(replaced);
        QxCipherSettings::setCurrent(replaced);
        QxRefPtr<QxObject> read = harness.readBinary(withDefaults);
        if (c.readsDefaultArchive) {
            expectSmallGraph(read);
        } else {
            EXPECT_FALSE(read);
        }
        // Written now, the archive reads under these settings and under no others.
        const std::string withReplaced = harness.writeBinary(graph.get(), {{"encryption", ""}});
        // Enciphering has no random part, so the same graph under equivalent settings gives
        // identical bytes. Equality is thus expected exactly when the change does not concern
        // archives.
        EXPECT_EQ(withReplaced == withDefaults, c.readsDefaultArchive);
        expectSmallGraph(harness.readBinary(withReplaced));

        // Back to the defaults before the cross-check: the old archive must read again, showing
        // that nothing of the replaced settings lingers, and the one written under them must not.
        QxCipherSettings::setCurrent(defaults);
        expectSmallGraph(harness.readBinary(withDefaults));
        if (!c.readsDefaultArchive) {
            EXPECT_FALSE(harness.readBinary(withReplaced));
        }
    }
}

// Builds the zlib stage by hand to vary the stated length separately from the compressed data. The
// length acts as an upper limit: 100 too many still reads, while one too few is malformed.
TEST(ArchiveReader, ZlibLengthThatLiesFailsCleanly)
{
    ArchiveHarness harness;
    const std::string archive = harness.writeBinary(smallGraph().get());
    const std::string body = archive.substr(19);
    std::string compressed(compressBound(body.size()), '\0');
    uLongf compressedSize = compressed.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                        reinterpret_cast<const Bytef*>(body.data()), body.size(), 6),
              Z_OK);
    compressed.resize(compressedSize);
    // Names a single zlib filter with empty options. "zlib" is as long as "null", so this header
    // is also 19 bytes, and the stage follows it directly.
    const std::string header = unhex(kMagic + " 83 01 00 00 00 81 84 7A 6C 69 62 81 80");
    const int32_t length = static_cast<int32_t>(body.size());
    struct Case
    {
        const char* what;
        std::string stage;
        bool reads;
        QxArchiveError error;
    };
    // A stream that merely stops early is reported as truncated, since more bytes could complete
    // it, whereas damaged data is malformed. The corrupt case keeps the two-byte stream header, so
    // the failure comes from the data behind it.
    const Case cases[] = {
        {"true length", "\x83" + littleEndian(length) + compressed, true, QxArchiveError::eNone},
        {"larger than inflated", "\x83" + littleEndian(length + 100) + compressed, true, QxArchiveError::eNone},
        {"smaller than inflated", "\x83" + littleEndian(length - 1) + compressed, false,
         QxArchiveError::eMalformed},
        {"negative", "\x83" + littleEndian(-5) + compressed, false, QxArchiveError::eMalformed},
        {"huge", "\x83" + littleEndian(0x7FFFFFFF) + compressed, false, QxArchiveError::eMalformed},
        {"not an Int", "\x84" + littleEndian(length) + compressed, false, QxArchiveError::eMalformed},
        {"stream cut short", "\x83" + littleEndian(length) + compressed.substr(0, compressed.size() / 2), false,
         QxArchiveError::eTruncated},
        {"stream corrupt", "\x83" + littleEndian(length) + compressed.substr(0, 2) + std::string(40, '\x55'),
         false, QxArchiveError::eMalformed},
    };
    for (const Case& c : cases) {
        QxArchiveError error;
        QxRefPtr<QxObject> object = harness.readBinary(header + c.stage, &error);
        EXPECT_EQ(object.valid(), c.reads) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// A small file must not inflate to what the reader would never read: bytes past the root node, a body
// that is no node, or a length the compressed bytes at hand cannot produce.
TEST(ArchiveReader, ZlibOutputStopsAtWhatTheReaderCanUse)
{
    ArchiveHarness harness;
    const std::string body = harness.writeBinary(smallGraph().get()).substr(19);
    const std::string header = unhex(kMagic + " 83 01 00 00 00 81 84 7A 6C 69 62 81 80");
    auto stage = [](size_t length, const std::string& compressed) {
        return "\x83" + littleEndian(int32_t(length)) + compressed;
    };
    // 8 MiB of zeros, which deflate shrinks about a thousandfold. The size has to stay well above
    // the roughly 2 MiB that 2048 compressed bytes can yield, or the last case would no longer
    // state an impossible length.
    const std::string padding(8 << 20, '\0');
    const std::string zeros = zlibCompress(padding);
    struct Case
    {
        const char* what;
        std::string archive;
        QxArchiveError error;
    };
    const Case cases[] = {
        {"root followed by megabytes", header + stage(body.size() + padding.size(), zlibCompress(body + padding)),
         QxArchiveError::eMalformed},
        {"zeros where the root should be", header + stage(padding.size(), zeros), QxArchiveError::eMalformed},
        // The first 2 KiB of the stream hold about 2 MiB of zeros, and could not hold 8 MiB.
        {"length beyond what the bytes at hand inflate to", header + stage(padding.size(), zeros.substr(0, 2048)),
         QxArchiveError::eTruncated},
    };
    for (const Case& c : cases) {
        // Created after the case archives are built, so their own megabytes do not count and only
        // the read is measured.
        LargestAllocation largest;
        QxArchiveError error;
        EXPECT_FALSE(harness.readBinary(c.archive, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        // Where allocations are not being watched, the case still checks the null result and the
        // error. The limit of 256 KiB is a 32nd of the padding, so inflating the whole output into
        // one buffer would exceed it.
        if (LargestAllocation::isWatching()) {
            EXPECT_LT(largest.get(), size_t(256) << 10) << c.what;
        }
    }
}

// Archives come from downloads: every prefix of a valid archive must read as "needs more bytes" (so a
// progressive load grows its range) and corrupted bytes must never crash or hand out a partial object.
TEST(ArchiveReader, TruncatedAndCorruptedArchivesGiveNullWithoutCrashing)
{
    ArchiveHarness harness;
    QxRefPtr<TestHolder> graph = smallGraph();
    using Filters = std::vector<std::pair<std::string, std::string>>;
    const Filters filterSets[] = {
        {}, {{"zlib", "level=9"}}, {{"encryption", ""}}, {{"encryption", ""}, {"zlib", ""}}};
    for (const Filters& filters : filterSets) {
        const std::string archive = harness.writeBinary(graph.get(), filters);
        expectSmallGraph(harness.readBinary(archive));
        // Starts at 0, so empty input also counts as truncated, and stops one byte short of the
        // full archive, which was just shown to read.
        for (size_t length = 0; length < archive.size(); ++length) {
            QxArchiveError error;
            EXPECT_FALSE(harness.readBinary(archive.substr(0, length), &error)) << length;
            EXPECT_EQ(error, QxArchiveError::eTruncated) << length;
        }

        // The fixed seed makes a failure repeatable with the same standard library. The generator
        // is created anew for each filter set, so the sets do not affect each other's sequence.
        std::mt19937 random(20240611);
        std::uniform_int_distribution<size_t> position(0, archive.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        int rejected = 0;
        for (int i = 0; i < 3000; ++i) {
            std::string corrupt = archive;
            // Changes one, two or three bytes in turn, 1000 rounds of each. A random byte may
            // equal the one it replaces, so a copy can come out unchanged, which is one reason a
            // successful read is not a failure here.
            for (int flips = 1 + i % 3; flips > 0; --flips)
                corrupt[position(random)] = static_cast<char>(byte(random));
            QxArchiveError error;
            QxRefPtr<QxObject> object = harness.readBinary(corrupt, &error);
            // An error must come with a null object, so no partly read graph gets out.
            if (error != QxArchiveError::eNone) {
                EXPECT_FALSE(object);
            }
            rejected += object ? 0 : 1;
        }
        // Most flips hit structure (or, with zlib, the checksum); flips inside float payloads still read.
        EXPECT_GT(rejected, 500);
    }
}

TEST(ArchiveReader, NestingBeyondTheCapIsRejected)
{
    ArchiveHarness harness;
    // The two depths lie well on either side of the cap. The 200 in the checks below only tells
    // the two cases apart and is not the cap itself.
    for (int depth : {100, 300}) {
        QxRefPtr<TestHolder> root(new TestHolder());
        TestHolder* last = root.get();
        for (int i = 0; i < depth; ++i) {
            auto* next = new TestHolder();
            // The parent's child list takes the new holder, which keeps the raw pointer in last
            // valid while the chain grows. Only root is held here, and it owns the rest through
            // its children.
            last->mChildren.emplace_back(next);
            last = next;
        }
        QxArchiveError error;
        QxRefPtr<QxObject> object = harness.readBinary(harness.writeBinary(root.get()), &error);
        EXPECT_EQ(object.valid(), depth < 200) << depth;
        EXPECT_EQ(error, depth < 200 ? QxArchiveError::eNone : QxArchiveError::eMalformed) << depth;
    }
}
