#pragma once

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

class QxObject;
class QxRefCounted;

namespace QxEngine {
class QxReferenced;
}

// One tracked allocation. The strings are not owned: pass literals (__func__, __FILE__).
struct QxAllocationContext
{
    const char* mFunction = nullptr;
    const char* mFile = nullptr;
    std::int32_t mLine = 0;
    std::uint64_t mSize = 0;
    const void* mAddress = nullptr;
    // Set to the address for the two object kinds without a registered type: internal reference-counted
    // objects and public referenced objects.
    const void* mOtherObject1 = nullptr;
    const void* mOtherObject2 = nullptr;
    // Set to the address for engine objects with a registered type; mTypeName is that type's name, read when
    // the object was registered, so a dump never reads an object that was freed without unregistering.
    const QxObject* mTypedObject = nullptr;
    std::string mTypeName;
    std::uint64_t mSerial = 0;
};

// "QxAllocationContext:  [#<serial>] <class> @<no-break space><address> [<size>] alloc'd in <function> from
// <file>:<line>", the class name and its space only for typed objects; no line feed.
std::ostream& operator<<(std::ostream& stream, const QxAllocationContext& context);

// Process-wide registry of live allocations, for hunting leaks: register after allocating, unregister
// before freeing, dump what is left. Any thread; registrations are numbered in the order they were made.
class QxAllocationRegistry
{
public:
    // Created on first use and never destroyed, so allocations made during static destruction still
    // find it.
    static QxAllocationRegistry* getInstance();

    void registerAllocation(const void* address, const char* function, const char* file, int line,
                            std::uint64_t size);
    void registerRefCounted(const QxRefCounted* object, const char* function, const char* file, int line,
                            std::uint64_t size);
    void registerReferenced(const QxEngine::QxReferenced* object, const char* function, const char* file, int line,
                            std::uint64_t size);
    // `typeName` is the name of the object's registered type (QxObject::getType()), which the caller reads:
    // the registry sits below the archive's type system.
    void registerObject(const QxObject* object, const std::string& typeName, const char* function,
                        const char* file, int line, std::uint64_t size);
    // Forgets the oldest record of the address; nothing when there is none.
    void unregister(const void* address);

    std::uint64_t getTotal();
    // Every live record, oldest first, one per line. The records are copied under the lock and written
    // after it, so other threads may register meanwhile.
    void dump(std::ostream& stream);
    void dump();
    // False, with nothing written, when the file cannot be created.
    bool dump(const std::string& path);

    // One record as an engine trace line located at file:line, prefixed with the label.
    static void trace(const std::string& file, int line, const std::string& label,
                      const QxAllocationContext& context);

    QxAllocationRegistry(const QxAllocationRegistry&) = delete;
    QxAllocationRegistry& operator=(const QxAllocationRegistry&) = delete;

private:
    struct Record;
    struct Bucket
    {
        Record* mFirst = nullptr;
        Record* mLast = nullptr;
        std::uint64_t mCount = 0;
    };
    static constexpr unsigned mscBucketCount = 10061;

    QxAllocationRegistry();
    void add(QxAllocationContext context);
    static unsigned bucketOf(const void* address);

    std::mutex mMutex;
    Bucket mBuckets[mscBucketCount];
    std::uint64_t mTotal = 0;
    std::uint64_t mSerial = 0;
};
