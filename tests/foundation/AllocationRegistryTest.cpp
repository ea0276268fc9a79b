/*
 * Checks the process-wide allocation registry through the text it prints. The tests register
 * addresses with a function, source name, line and size, pick their own lines out of the dump by
 * that source name, and unregister what they added, since the registry is shared and leftovers
 * would show up in later dumps. The last test passes filled-in contexts straight to the trace call
 * instead and reads stderr.
 */
#include "foundation/QxAllocationRegistry.h"
#include "foundation/QxReferenced.h"
#include "scene/QxNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The dump lines that mention this test's source name: the registry is shared by the whole process.
std::vector<std::string> dumpedLines(const std::string& file)
{
    std::ostringstream out;
    QxAllocationRegistry::getInstance()->dump(out);
    std::istringstream in(out.str());
    std::vector<std::string> lines;
    // The match includes the word before the name and the colon after it, so "order.cpp" does not
    // pick up a line from "reorder.cpp:3".
    for (std::string line; std::getline(in, line);)
        if (line.find(" from " + file + ":") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Uses the stream's own pointer formatting, so the expected text follows the platform's way of
// printing addresses.
std::string addressText(const void* address)
{
    std::ostringstream out;
    out << address;
    return out.str();
}

// The result is only registered, printed and unregistered, never dereferenced, so a test can
// choose addresses freely, for example to make two of them collide.
const void* fakeAddress(std::uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

} // namespace

TEST(AllocationRegistry, ListsLiveAllocationsOldestFirst)
{
    QxAllocationRegistry* registry = QxAllocationRegistry::getInstance();
    // Other code may already have entries, so the totals below are compared with this count and
    // not with zero.
    const std::uint64_t before = registry->getTotal();
    int blocks[3];
    registry->registerAllocation(&blocks[0], "first", "order.cpp", 1, 4);
    registry->registerAllocation(&blocks[1], "second", "order.cpp", 2, 4);
    registry->registerAllocation(&blocks[2], "third", "order.cpp", 3, 4);
    registry->unregister(&blocks[1]);
    // This address was not registered here, and removing it must change nothing: three
    // registrations less one real removal give before + 2.
    registry->unregister(fakeAddress(0x10));
    EXPECT_EQ(registry->getTotal(), before + 2);

    std::vector<std::string> lines = dumpedLines("order.cpp");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" alloc'd in first from order.cpp:1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" alloc'd in third from order.cpp:3"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[0].find("QxAllocationContext:  [#"), 0u) << lines[0];
    // The two escaped bytes are a UTF-8 no-break space, so a plain space here would not match. An
    // entry without a type has nothing between the bracket and the @.
    EXPECT_NE(lines[0].find("] @\xC2\xA0" + addressText(&blocks[0]) + " [4]"), std::string::npos) << lines[0];

    registry->unregister(&blocks[0]);
    registry->unregister(&blocks[2]);
    EXPECT_EQ(registry->getTotal(), before);
    EXPECT_TRUE(dumpedLines("order.cpp").empty());
}

TEST(AllocationRegistry, NamesTheClassOfTypedObjectsAndFindsNeighboursInOneBucket)
{
    QxAllocationRegistry* registry = QxAllocationRegistry::getInstance();
    QxRefPtr<QxNode> node = new QxNode();
    // The type name goes in as a separate argument and must appear between the serial and the @.
    // The size printed is the 64 given here, not the real size of the node.
    registry->registerObject(node.get(), node->getType()->mName, "makeNode", "typed.cpp", 12, 64);
    // Addresses 8 x 10061 bytes apart fall into the same bucket.
    const std::uintptr_t base = 0x100000;
    registry->registerAllocation(fakeAddress(base), "a", "bucket.cpp", 1, 1);
    registry->registerAllocation(fakeAddress(base + 8 * 10061), "b", "bucket.cpp", 2, 1);

    std::vector<std::string> typed = dumpedLines("typed.cpp");
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_NE(typed[0].find("] QxNode @\xC2\xA0" + addressText(node.get()) +
                            " [64] alloc'd in makeNode from typed.cpp:12"),
              std::string::npos)
        << typed[0];

    // Removing one of two entries that share a bucket must leave the other reachable, both for the
    // dump and for its own removal below.
    registry->unregister(fakeAddress(base + 8 * 10061));
    std::vector<std::string> left = dumpedLines("bucket.cpp");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("alloc'd in a from"), std::string::npos);
    registry->unregister(fakeAddress(base));
    // The node is still referenced here, so its entry does not outlive the object.
    registry->unregister(node.get());
    EXPECT_TRUE(dumpedLines("bucket.cpp").empty());
    EXPECT_TRUE(dumpedLines("typed.cpp").empty());
}

TEST(AllocationRegistry, DumpToAFileThatCannotBeOpenedWritesNothing)
{
    // Opening a file does not create missing parent folders, so the open fails and the call must
    // return false.
    EXPECT_FALSE(QxAllocationRegistry::getInstance()->dump(std::string("/nonexistent-folder/allocations.txt")));
}

TEST(AllocationRegistry, TracesSixtyFourBitSerialsAndSizesWhole)
{
    QxAllocationContext plain;
    plain.mFunction = "load";
    plain.mFile = "big.cpp";
    plain.mLine = 7;
    // Size and serial both exceed 2^32 = 4294967296. Cut to 32 bits, the serial 5000000123 would
    // print as 705032827.
    plain.mSize = 6000000000ull;
    plain.mSerial = 5000000123ull;
    plain.mAddress = fakeAddress(0x1000);
    QxAllocationContext referenced = plain;
    // A short serial is padded to seven characters, as five spaces and "42", while the ten-digit
    // ones run past that width uncut.
    referenced.mSerial = 42;
    // With this pointer set and no typed object, the line says NO_RTTI before the address.
    referenced.mOtherObject2 = referenced.mAddress;
    QxRefPtr<QxNode> node = new QxNode();
    QxAllocationContext typed = plain;
    // The type name comes from the node's type, but the address expected in the line is still
    // mAddress, not the node's.
    typed.mTypedObject = node.get();
    typed.mTypeName = node->getType()->mName;

    struct Case
    {
        const QxAllocationContext* context;
        std::string expected;
    };
    const Case cases[] = {
        {&plain, "leak: QxAllocationContext: [#5000000123] " + addressText(plain.mAddress) +
                     " [6000000000] alloc'd in load from big.cpp:7"},
        {&referenced, "leak: QxAllocationContext: [#     42] NO_RTTI " + addressText(plain.mAddress) +
                          " [6000000000] alloc'd in load from big.cpp:7"},
        {&typed, "leak: QxAllocationContext: [#5000000123] QxNode @\xC2\xA0" + addressText(plain.mAddress) +
                     " [6000000000] alloc'd in load from big.cpp:7"},
    };
    for (const Case& c : cases) {
        // Only one stderr capture can be active at a time, so each case ends its own before the
        // next begins.
        testing::internal::CaptureStderr();
        QxAllocationRegistry::trace("AllocationRegistryTest.cpp", 99, "leak", *c.context);
        std::string output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }
}
