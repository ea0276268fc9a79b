/*
 * Checks the ZIP reader against archives made by outside tools: Python's zipfile for listing,
 * reading and damage, the zip command for encryption. Tests build their files in a temporary
 * directory, open them with a ZipReader and read entries by index, which indexOf finds from a
 * name. Failures are told apart by the code left in the platform::Error. For damage, a good
 * archive is loaded into memory and altered copies are written beside it.
 */
#include "platform/storage/ZipReader.h"
#include "platform/storage/FileManager.h"

#include "support/RequiredDevices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::Bytes;
using platform::ZipEntry;
using platform::ZipReader;

namespace {

// The archive is written by Python's zipfile, not by anything of ours: a top folder, a deflated and a stored
// file, a nested "resources" folder, a symbolic link and an entry whose name climbs out of the target.
const char* const mscMakeArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("bundle/"), "")
    z.writestr("bundle/qx_config.xml", "<qxconfig>" + "x" * 5000 + "</qxconfig>", zipfile.ZIP_DEFLATED)
    z.writestr("bundle/stored.txt", "STORED-CONTENT-0123456789", zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo("bundle/a/resources/"), "")
    link = zipfile.ZipInfo("bundle/link")
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    z.writestr(link, "/etc/passwd")
    z.writestr("../escape.txt", "out", zipfile.ZIP_DEFLATED)
)";

std::string makeArchive(const TempDir& dir)
{
    const std::string script = dir.write("make.py", mscMakeArchive);
    const std::string archive = dir.file("bundle.zip");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function must return a string. If the script fails, the test is marked failed but goes on.
    EXPECT_EQ(std::system(("python3 " + script + " " + archive).c_str()), 0);
    return archive;
}

std::string readText(const std::string& path)
{
    Bytes bytes;
    platform::readFile(path, bytes);
    // Built from the byte range, not from a C string, so zero bytes inside an archive survive.
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& text)
{
    platform::writeFileAtomically(path, text.data(), text.size());
}

std::size_t indexOf(const ZipReader& reader, const std::string& name)
{
    for (std::size_t i = 0; i < reader.entries().size(); ++i)
        if (reader.entries()[i].mName == name)
            return i;
    // An unknown name fails the test but still gives an index, one past the last entry.
    ADD_FAILURE() << "no entry " << name;
    return reader.entries().size();
}

} // namespace

TEST(ZipReader, ListsEntriesAsStoredWithTheirKinds)
{
    TempDir dir;
    ZipReader reader;
    platform::Error error;
    ASSERT_TRUE(reader.open(makeArchive(dir), &error)) << error.mReason;
    struct Expected
    {
        std::string name;
        bool directory;
        bool symlink;
    };
    const Expected expected[] = {
        {"bundle/", true, false},
        {"bundle/qx_config.xml", false, false},
        {"bundle/stored.txt", false, false},
        {"bundle/a/resources/", true, false},
        {"bundle/link", false, true},
        {"../escape.txt", false, false},
    };
    // Compared first and fatally, because the loop indexes the entries by the size of the expected
    // list.
    ASSERT_EQ(reader.entries().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ZipEntry& entry = reader.entries()[i];
        EXPECT_EQ(entry.mName, expected[i].name);
        EXPECT_EQ(entry.mIsDirectory, expected[i].directory) << entry.mName;
        EXPECT_EQ(entry.mIsSymlink, expected[i].symlink) << entry.mName;
        EXPECT_FALSE(entry.mIsEncrypted);
    }
    Bytes bytes;
    // The text is 10 + 5000 + 11 = 5021 bytes: well within 1 << 20 = 1048576, and over the limit
    // of 100 used further down.
    ASSERT_TRUE(reader.readAll(indexOf(reader, "bundle/qx_config.xml"), bytes, 1 << 20, &error)) << error.mReason;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<qxconfig>" + std::string(5000, 'x') + "</qxconfig>");
    // The link's target is stored as the entry's data, so the read gives the path as text, not the
    // contents of the file it names.
    ASSERT_TRUE(reader.readAll(indexOf(reader, "bundle/link"), bytes, 1 << 20, &error));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "/etc/passwd");
    // Refused before reading: longer than the caller allows.
    EXPECT_FALSE(reader.readAll(indexOf(reader, "bundle/qx_config.xml"), bytes, 100, &error));
    EXPECT_EQ(error.mCode, ZipReader::eTooLarge);
    // Six entries have the indices 0 to 5, so 99 must give an error code.
    EXPECT_FALSE(reader.readAll(99, bytes, 100, &error));
    EXPECT_EQ(error.mCode, ZipReader::eNoEntry);
}

TEST(ZipReader, DamagedArchivesAndEntriesAreErrorsNotData)
{
    TempDir dir;
    const std::string good = readText(makeArchive(dir));
    auto damaged = [&](const std::string& name, const std::string& content) {
        writeText(dir.file(name), content);
        return dir.file(name);
    };
    // The stored entry's data with one byte changed: it reads whole, and its CRC tells.
    std::string flipped = good;
    // 'R' (0x52) becomes 'S' (0x53). No size or offset changes, so the archive still opens. The
    // search cannot hit the entry's name, which is in lower case.
    flipped[flipped.find("STORED-CONTENT") + 3] ^= 0x01;
    // The deflated entry's stream made invalid from its first byte (a reserved block type).
    std::string broken = good;
    // The first match is the name in the local header, since the central directory follows the
    // data of the entries. The compressed stream starts right after the name's 20 characters
    // because this header has no extra field.
    const std::size_t header = broken.find("bundle/qx_config.xml");
    const std::size_t data = header + std::string("bundle/qx_config.xml").size();
    broken[data] = char(0xff);

    struct Case
    {
        std::string what;
        std::string path;
        std::string entry;
        int openError;
        int readError;
    };
    // An openError of 0 means that the archive must open and the damage shows only when the entry
    // is read. Half an archive lacks the end-of-central-directory record that closes a ZIP, so it
    // cannot open.
    const Case cases[] = {
        {"cut short", damaged("cut.zip", good.substr(0, good.size() / 2)), "", ZipReader::eBadArchive, 0},
        {"not a zip", damaged("text.zip", "just some text, no archive"), "", ZipReader::eBadArchive, 0},
        {"empty file", damaged("empty.zip", ""), "", ZipReader::eBadArchive, 0},
        {"missing", dir.file("none.zip"), "", ZipReader::eBadArchive, 0},
        {"changed byte", damaged("flipped.zip", flipped), "bundle/stored.txt", 0, ZipReader::eCrcMismatch},
        {"broken stream", damaged("broken.zip", broken), "bundle/qx_config.xml", 0, ZipReader::eTruncated},
    };
    for (const Case& c : cases) {
        ZipReader reader;
        platform::Error error;
        const bool opened = reader.open(c.path, &error);
        EXPECT_EQ(opened, c.openError == 0) << c.what;
        if (!opened) {
            EXPECT_EQ(error.mDomain, ZipReader::mscErrorDomain) << c.what;
            EXPECT_EQ(error.mCode, c.openError) << c.what;
            EXPECT_TRUE(reader.entries().empty()) << c.what;
            continue;
        }
        Bytes bytes;
        EXPECT_FALSE(reader.readAll(indexOf(reader, c.entry), bytes, 1 << 20, &error)) << c.what;
        EXPECT_EQ(error.mCode, c.readError) << c.what << ": " << error.mReason;
        // Bytes unpacked before the error was noticed must not reach the caller.
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

TEST(ZipReader, EncryptedEntriesAreRefused)
{
    TempDir dir;
    writeText(dir.file("secret.txt"), "secret");
    // zip runs inside the directory so that the entry is named plain secret.txt, without a path.
    const std::string command = "cd " + dir.file("") + " && zip -q -P password locked.zip secret.txt";
    if (std::system(command.c_str()) != 0)
        QX_SKIP_OR_FAIL_WITHOUT("zip", "`zip -P` made no archive; install zip");
    ZipReader reader;
    ASSERT_TRUE(reader.open(dir.file("locked.zip")));
    ASSERT_EQ(reader.entries().size(), 1u);
    EXPECT_TRUE(reader.entries()[0].mIsEncrypted);
    Bytes bytes;
    platform::Error error;
    // Listing works without the password; it is reading the data that is refused.
    EXPECT_FALSE(reader.readAll(0, bytes, 1 << 20, &error));
    EXPECT_EQ(error.mCode, ZipReader::eEncrypted);
}
