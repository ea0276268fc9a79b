/*
 * Writes two quaternions through the binary archive stream and compares the raw bytes with a plain
 * float array.
 */
#include "archive/QxArchiveValueTypeIds.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "foundation/QxQuaternion.h"
#include "foundation/QxRefPtr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

TEST(QuaternionOutput, WritesXYZWWithTheFloatWriter)
{
    std::ostringstream out;
    QxArchiveValueTypeIds ids;
    QxRefPtr<QxArchiveBinaryOutputStream> stream(new QxArchiveBinaryOutputStream(&out, ids));
    QxArchiveOutputStream& base = *stream;
    QxArchiveOutputStream& returned = base << QxQuatf(0, 0, 0, 1) << QxQuatf(1.5f, -2, 3, 0.25f);
    EXPECT_EQ(&returned, &base);
    // Flushed before the string is read, so that nothing the stream still holds is missed.
    stream->flush();

    const float expected[] = {0, 0, 0, 1, 1.5f, -2, 3, 0.25f};
    const std::string bytes = out.str();
    // Two quaternions of four 4-byte floats make 32 bytes, which leaves no room for type ids or
    // counts.
    ASSERT_EQ(bytes.size(), sizeof expected);
    // Binary archives store floats little-endian, as this machine does.
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
}
