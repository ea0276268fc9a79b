#include "buffers/QxDataBuffer.h"
#include "foundation/QxBinaryBuffer.h"
#include "foundation/QxRefPtr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

// Releases are checked by the sanitizers: a missed delete[] leaks, a wrong one (borrowed or mapped bytes
// deleted, owned bytes deleted twice) aborts.
TEST(DataBuffer, ReleasesBytesAccordingToTheirOrigin)
{
    QxDataBuffer empty;
    EXPECT_EQ(empty.getSize(), 0u);
    EXPECT_EQ(empty.getData(), nullptr);

    unsigned char borrowed[4] = {1, 2, 3, 4};
    {
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer(borrowed, 4, false, false));
        EXPECT_EQ(buffer->getData(), borrowed);
        // Replacing the contents releases the previous bytes once, by their own flags.
        buffer->setData(new unsigned char[8], 8, true, false);
        buffer->setData(new unsigned char[2], 2, true, true);
        EXPECT_EQ(buffer->getSize(), 2u);
        // A copy of the buffer's own bytes survives the release of the bytes it was copied from.
        buffer->setData(borrowed, 4, false, false);
        buffer->copyData(buffer->getData(), 3);
        buffer->copyData(buffer->getData(), 3);
        EXPECT_EQ(std::memcmp(buffer->getData(), borrowed, 3), 0);
        EXPECT_NE(buffer->getData(), borrowed);
        buffer->copyData(nullptr, 0);
        EXPECT_EQ(buffer->getSize(), 0u);
        EXPECT_NE(buffer->getData(), nullptr);

        QxDataBuffer copy(*buffer);
        EXPECT_EQ(copy.getData(), nullptr);
    }
    EXPECT_EQ(borrowed[3], 4);

    const size_t page = 4096;
    void* mapping = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    delete new QxDataBuffer(mapping, page, false, true);
    errno = 0;
    EXPECT_EQ(msync(mapping, page, MS_ASYNC), -1);
    EXPECT_EQ(errno, ENOMEM);
}

TEST(BinaryBuffer, ReleasesOnlyTheBytesItOwns)
{
    QxEngine::QxBinaryBuffer empty;
    EXPECT_EQ(empty.getLength(), 0u);
    EXPECT_EQ(empty.getData(), nullptr);

    char borrowed[3] = {1, 2, 3};
    {
        QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer> buffer(new QxEngine::QxBinaryBuffer(borrowed, 3, false));
        EXPECT_EQ(buffer->getData(), borrowed);
        EXPECT_EQ(buffer->getLength(), 3u);
        QxEngine::QxBinaryBuffer copy(*buffer);
        EXPECT_EQ(copy.getData(), nullptr);
        EXPECT_EQ(copy.getNbReferences(), 0);
    }
    EXPECT_EQ(borrowed[2], 3);
    // Owned bytes go with the buffer (a leak or a wrong delete fails under the sanitizers).
    delete new QxEngine::QxBinaryBuffer(new char[16], 16, true);
}
