/*
 * Checks the path and file helpers, then the loading of resources and streams from disk, by URL
 * and from image containers. Files are made in a TempDir, and most cases sit in tables that pair
 * an input with its expected result. Loads that go through an accessor need a
 * QxResourceAccessHolder with a registry set on it; whole-file streams and streams from an offset
 * also open without one. The calls report failure by a false result, a null stream or a failed
 * stream, and the tables fix which of these applies.
 */
#include "support/QxeContainer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/loading/QxFileAccess.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TEST(PathUtilities, NormalisesPaths)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // A ".." removes the name before it, so "../x/../y" loses "x" and becomes "../y", while a
    // leading ".." in a relative path has nothing to remove and stays. A trailing slash survives,
    // a trailing "." does not, and backslashes become slashes.
    const Case cases[] = {
        {"/a/./b/../c/", "/a/c/"},
        {"a//b", "a/b"},
        {"../x/../y", "../y"},
        {"../../z", "../../z"},
        {"http://a/b/../c", "http://a/c"},
        {"C:\\d\\..\\e", "C:/e"},
        {"/", "/"},
        {"", ""},
        {"./a/.", "a"},
        // Nothing lies above the root, a drive or a host.
        {"/a/..", "/"},
        {"/../a", "/a"},
        {"/../../a/../b", "/b"},
        {"C:/../e", "C:/e"},
        {"http://h/../x", "http://h/x"},
        {"http://h/a/../../x/", "http://h/x/"},
        {"https://h/a/./../b", "https://h/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxEngine::normalizePath(c.path), c.expected) << c.path;
}

TEST(PathUtilities, TellsAbsolutePaths)
{
    struct Case
    {
        const char* path;
        bool expected;
    };
    // A drive needs something after its colon, so "C:x" is absolute and "C:" is not. For the file
    // scheme a third slash makes the difference.
    const Case cases[] = {
        {"/a", true},   {"http://a", true}, {"file:///a", true}, {"C:x", true},       {"C:", false},
        {"a/b", false}, {"", false},        {"https://a", true}, {"file://a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxEngine::isAbsolutePath(c.path), c.expected) << c.path;
}

TEST(FileUtilities, CompareTextFilesSkippingListedLines)
{
    TempDir dir;
    const std::string a = dir.write("a.txt", "one\ntwo\nthree\n");
    const std::string b = dir.write("b.txt", "one\nTWO\nthree\n");
    const std::string longer = dir.write("c.txt", "one\nTWO\nthree\nfour\n");
    struct Case
    {
        std::string other;
        std::vector<int> skip;
        bool expected;
    };
    // Line numbers count from 1, so skipping 2 hides the "two" and "TWO" pair. Skipping it does
    // not help against the longer file, whose fourth line has no partner.
    const Case cases[] = {
        {b, {}, false},
        {b, {2}, true},
        // The list is consumed in order: 3 is waited for first, so line 2 is compared.
        {b, {3, 2}, false},
        {longer, {2}, false},
        {dir.file("missing.txt"), {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QxEngine::compareTextFiles(a, c.other, c.skip), c.expected)
            << c.other << " skipping " << c.skip.size();
    }

    // Here a missing file equals an empty one, whereas compareTextFiles() above answers false for
    // a missing file.
    EXPECT_TRUE(QxEngine::filesEqual(dir.file("missing.txt"), dir.write("empty.txt", "")));
    EXPECT_FALSE(QxEngine::filesEqual(a, b));
    EXPECT_EQ(QxEngine::readTextFile(b), "one\nTWO\nthree\n");
    EXPECT_TRUE(QxEngine::writeTextFile(dir.file("written.txt"), "x y"));
    EXPECT_EQ(QxEngine::readTextFile(dir.file("written.txt")), "x y");
    // The parent folders do not exist, and writing does not create them.
    EXPECT_FALSE(QxEngine::writeTextFile(dir.file("no/such/dir.txt"), "x"));
    // Starting from 0, a positive value afterwards shows that the call has filled it in.
    unsigned seconds = 0;
    EXPECT_TRUE(QxEngine::getFileModificationTime(a, seconds));
    EXPECT_GT(seconds, 0u);
    EXPECT_FALSE(QxEngine::getFileModificationTime(dir.file("missing.txt"), seconds));
    // Deleting comes last because the checks above still read this file.
    EXPECT_TRUE(Qx::deleteFile(a));
    EXPECT_FALSE(QxEngine::fileExists(a));
}

TEST(FileAccess, LoadsResourcesThroughTheCallingThreadsAccessor)
{
    TempDir dir;
    const std::string path = dir.write("data.bin", "payload");
    QxResourceAccessHolder holder;
    QxDataBuffer buffer;
    // No registry yet, no source, no buffer: clear failures.
    EXPECT_FALSE(QxEngine::loadResource(path, &buffer, &holder, false));
    EXPECT_FALSE(QxEngine::loadResource(path, &buffer, nullptr, false));
    EXPECT_FALSE(QxEngine::resourceExists(path, &holder, false));

    QxResourceAccessRegistry registry;
    holder.setRegistry(&registry);
    // The registry is set by now, so the null buffer is the one thing left to make this fail.
    EXPECT_FALSE(QxEngine::loadResource(path, nullptr, &holder, false));
    std::string extension;
    EXPECT_TRUE(QxEngine::loadResource(path, &buffer, &holder, false, &extension));
    // The string is built with the buffer's size, so nothing depends on a terminating zero after
    // the seven bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize()), "payload");
    EXPECT_EQ(extension, "bin");
    EXPECT_TRUE(QxEngine::resourceExists(path, &holder, false));
    // A URL is never read from the file system (nothing listens on port 1); built-in resources are no files.
    EXPECT_FALSE(QxEngine::loadResource("http://127.0.0.1:1/data.bin", &buffer, &holder, false));
    EXPECT_FALSE(QxEngine::resourceExists("http://127.0.0.1:1/data.bin", &holder, false));
    EXPECT_TRUE(QxEngine::resourceExists("internal://sky.vert", &holder, false));
}

TEST(FileAccess, OpensStreamsOverFilesAndByteRanges)
{
    TempDir dir;
    const std::string bytes = countingBytes(300);
    const std::string path = dir.write("stream.bin", bytes);
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);
    // Reads from the stream's current position to its end, byte by byte and without skipping white
    // space, so surplus bytes after a range would show up in the comparison.
    auto readAll = [](std::istream& stream) {
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    };

    struct Case
    {
        const char* what;
        std::string path;
        QxResourceAccessHolder* source;
        int offset;
        int length;
        bool opens;
        bool failed;
        std::string expected;
    };
    // An offset and length of -1 stand for the whole file, and a length of -1 alone for the rest
    // of it. Offset 280 with length 50 would end at 330, but the file has 300 bytes, so the stream
    // holds the last 20. A missing file gives a failed stream when opened whole and a null pointer
    // when a range is asked for, so callers have to test for both.
    const Case cases[] = {
        {"whole file, straight from disk", path, nullptr, -1, -1, true, false, bytes},
        {"from an offset to the end", path, nullptr, 100, -1, true, false, bytes.substr(100)},
        {"a byte range, through the accessor", path, &holder, 100, 50, true, false, bytes.substr(100, 50)},
        {"a range past the end", path, &holder, 280, 50, true, false, bytes.substr(280)},
        {"missing whole file: a failed stream", dir.file("missing.bin"), nullptr, -1, -1, true, true, ""},
        {"missing file range", dir.file("missing.bin"), &holder, 0, 10, false, false, ""},
        {"a range without a source", path, nullptr, 0, 10, false, false, ""},
        {"an unreachable URL", "http://127.0.0.1:1/stream.bin", &holder, 0, 10, false, false, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<std::istream> stream =
            QxEngine::openFileStream(c.path, c.source, false, c.offset, c.length);
        // This has to be an ASSERT: with a plain EXPECT, a null stream where one was expected
        // would be skipped by the next line without its content being checked.
        ASSERT_EQ(stream != nullptr, c.opens) << c.what;
        if (!stream)
            continue;
        EXPECT_EQ(stream->fail(), c.failed) << c.what;
        if (!c.failed) {
            EXPECT_EQ(readAll(*stream), c.expected) << c.what;
        }
    }
}

namespace {

// Runs the read on a thread of its own; a read still blocked after a few seconds is a failure, and is then
// released by a writer opening and closing the FIFO, so that the test ends either way.
bool readWithoutBlocking(const std::function<bool()>& read, const std::string& fifo, const std::string& what)
{
    // The async policy forces a real thread. A deferred task would not start until get(), and
    // wait_for() would never report it as ready.
    std::future<bool> done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return done.get();
    ADD_FAILURE() << what << " blocked";
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open for
        // reading, so this thread cannot hang as well. Once a reader is waiting, the open succeeds
        // and lets it go on, and the close gives it an end of file. The loop repeats this because
        // the read may open the path more than once.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return done.get();
}

} // namespace

// A FIFO, a folder or a device where a bundle file should be is refused at once by everything that reads
// files by path: a FIFO without a writer would hold the reading thread forever, and a device may never end.
TEST(FileAccess, RefusesFilesThatAreNotRegularWithoutBlocking)
{
    TempDir dir;
    const std::string regular = dir.write("regular.bin", "bytes");
    const std::string fifo = dir.file("fifo.bin");
    // Mode 0600 lets the owner read and write, so a refusal cannot be put down to missing
    // permissions.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("folder.bin"));
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);

    // One way of reading a path, reduced to a yes or no so that the different calls can share the
    // same loop.
    struct Reader
    {
        const char* what;
        std::function<bool(const std::string&)> read;
    };
    const Reader readers[] = {
        {"whole load",
         [&](const std::string& path) {
             QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
             return QxEngine::loadResource(path, buffer.get(), &holder, false);
         }},
        {"ranged load",
         [](const std::string& path) {
             QxLocalFileAccessor accessor;
             QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
             // The direct accessor reports a status instead of a bool; the range 0 to 3 lies
             // within the five bytes of the regular file.
             return accessor.load(path, 0, 3, *buffer) == QxIResourceAccessor::eLoaded;
         }},
        {"existence", [&](const std::string& path) { return QxEngine::resourceExists(path, &holder, false); }},
        {"whole stream",
         [](const std::string& path) {
             std::unique_ptr<std::istream> stream = QxEngine::openFileStream(path, nullptr, false, -1, -1);
             return stream && !stream->fail();
         }},
        {"stream from an offset",
         [](const std::string& path) {
             // Offset 1 keeps this apart from the whole-file case above, which passes -1.
             std::unique_ptr<std::istream> stream = QxEngine::openFileStream(path, nullptr, false, 1, -1);
             return stream && !stream->fail();
         }},
        {"text file", [](const std::string& path) { return !QxEngine::readTextFile(path).empty(); }},
        {"file test", [](const std::string& path) { return QxEngine::fileExists(path); }},
    };
    for (const Reader& reader : readers) {
        // The control: each reader must accept a regular file, or its refusals below would prove
        // nothing. This call needs no guard thread, as a regular file does not wait for a writer.
        EXPECT_TRUE(reader.read(regular)) << reader.what;
        for (const std::string& path : {fifo, dir.file("folder.bin"), std::string("/dev/null")}) {
            const std::string what = std::string(reader.what) + " of " + path;
            // The FIFO's path is passed for the folder and the device too, but writing to it can
            // release a reader stuck on the FIFO only. Capturing by reference is sound because the
            // helper does not return before the read has ended.
            EXPECT_FALSE(readWithoutBlocking([&] { return reader.read(path); }, fifo, what)) << what;
        }
    }
}

TEST(FileAccess, DecodesImageContainersWhileLoading)
{
    TempDir dir;
    const std::string image = countingBytes(3000);
    const std::string container = qxeContainer(image, "png");
    std::string wrongSignature = container;
    // One changed byte at the front is enough for the container to be refused.
    wrongSignature[0] = 'X';
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);

    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        std::string expected;
        std::string extension;
    };
    // On success the extension comes from inside the container, so "logo.qxe" reports "png", and
    // an image of no bytes still loads. With "QXE" in capitals the container's bytes are handed
    // over undecoded and the extension is the file's own. Content that is cut to 67 bytes, empty
    // or wrongly signed makes the load fail instead of falling back to the raw bytes.
    const Case cases[] = {
        {"logo.qxe", container, true, image, "png"},
        {"nothing.qxe", qxeContainer("", "jpg"), true, "", "jpg"},
        // Only the exact extension names a container.
        {"logo.QXE", container, true, container, "QXE"},
        {"short.qxe", container.substr(0, 67), false, "", ""},
        {"empty.qxe", "", false, "", ""},
        {"foreign.qxe", wrongSignature, false, "", ""},
    };
    for (const Case& c : cases) {
        // A new buffer and extension for each case, so that nothing from an earlier load can pass
        // for this one's result.
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        std::string extension;
        EXPECT_EQ(QxEngine::loadResource(dir.write(c.name, c.bytes), buffer.get(), &holder, false, &extension),
                  c.loads)
            << c.name;
        // After a failed load the contents of the buffer and extension are left unchecked, so
        // callers should not rely on them.
        if (!c.loads)
            continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize()), c.expected)
            << c.name;
        EXPECT_EQ(extension, c.extension) << c.name;
    }
}
