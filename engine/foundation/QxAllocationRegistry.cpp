/*
 * Keeps one heap record per registered allocation in a fixed table of hash buckets, each a doubly
 * linked list in insertion order. The four register functions build a context and pass it to
 * add(), which numbers and links it; unregister() hashes the address again and unlinks the first
 * match. One mutex guards the buckets, the total and the serial counter. dump() copies the records
 * under that mutex, then sorts and prints the copies without it.
 */
#include "foundation/QxAllocationRegistry.h"

#include "foundation/QxTrace.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

const char* const mscNoBreakSpace = "\xC2\xA0";

// Streaming a null char pointer or passing one to "%s" is undefined, so a missing function or file
// name prints as empty text.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

// A node of one bucket's list, owned by the registry from add() until unregister() deletes it.
struct QxAllocationRegistry::Record
{
    QxAllocationContext mContext;
    Record* mPrevious = nullptr;
    Record* mNext = nullptr;
};

std::ostream& operator<<(std::ostream& stream, const QxAllocationContext& context)
{
    stream << "QxAllocationContext:  [#" << context.mSerial;
    if (context.mTypedObject)
        stream << "] " << context.mTypeName << " @";
    else
        stream << "] @";
    stream << mscNoBreakSpace << context.mAddress << " [" << context.mSize << "] alloc'd in "
           << orEmpty(context.mFunction) << " from " << orEmpty(context.mFile) << ":" << context.mLine;
    return stream;
}

QxAllocationRegistry::QxAllocationRegistry() = default;

QxAllocationRegistry* QxAllocationRegistry::getInstance()
{
    // The language runs this initialisation once even when several threads make the first call
    // together.
    static QxAllocationRegistry* instance = new QxAllocationRegistry();
    return instance;
}

unsigned QxAllocationRegistry::bucketOf(const void* address)
{
    // The low 32 bits as a signed number, shifted right keeping the sign, then read as unsigned 64 bits.
    const auto low =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)));
    // Dropping three bits puts addresses that differ only there into the same bucket. 0x20000
    // gives 131072 >> 3 = 16384, and 16384 % 10061 = 6323.
    const auto shifted = static_cast<std::int64_t>(low >> 3);
    // The detour through unsigned keeps the index in range: a low word of 0x80000000 shifts to
    // -268435456, whose remainder would be negative, but as an unsigned 64-bit value it lands in
    // bucket 4231.
    return static_cast<unsigned>(static_cast<std::uint64_t>(shifted) % mscBucketCount);
}

void QxAllocationRegistry::add(QxAllocationContext context)
{
    // Allocated before the lock is taken, so a failed allocation throws with the registry
    // unchanged.
    Record* record = new Record();
    std::lock_guard<std::mutex> lock(mMutex);
    // Numbering and linking share one lock, so each bucket's list is in serial order; the first
    // record gets 1.
    context.mSerial = ++mSerial;
    record->mContext = context;
    Bucket& bucket = mBuckets[bucketOf(context.mAddress)];
    // Appending at the tail keeps the oldest record first, which unregister() relies on. An
    // address registered twice simply gets two records.
    record->mPrevious = bucket.mLast;
    if (bucket.mLast)
        bucket.mLast->mNext = record;
    else
        bucket.mFirst = record;
    bucket.mLast = record;
    ++bucket.mCount;
    ++mTotal;
}

// Leaves the object pointers null and the serial 0: the caller marks the object kind and add()
// assigns the number.
static QxAllocationContext makeContext(const void* address, const char* function, const char* file, int line,
                                       std::uint64_t size)
{
    QxAllocationContext context;
    context.mAddress = address;
    context.mFunction = function;
    context.mFile = file;
    context.mLine = line;
    context.mSize = size;
    return context;
}

void QxAllocationRegistry::registerAllocation(const void* address, const char* function, const char* file,
                                              int line, std::uint64_t size)
{
    add(makeContext(address, function, file, line, size));
}

void QxAllocationRegistry::registerRefCounted(const QxRefCounted* object, const char* function, const char* file,
                                              int line, std::uint64_t size)
{
    // The object's pointer is the lookup key, so unregister() must get the same address; a pointer
    // to a base at another offset would match nothing.
    QxAllocationContext context = makeContext(object, function, file, line, size);
    context.mOtherObject1 = object;
    add(context);
}

void QxAllocationRegistry::registerReferenced(const QxEngine::QxReferenced* object, const char* function,
                                              const char* file, int line, std::uint64_t size)
{
    QxAllocationContext context = makeContext(object, function, file, line, size);
    context.mOtherObject2 = object;
    add(context);
}

void QxAllocationRegistry::registerObject(const QxObject* object, const std::string& typeName,
                                          const char* function, const char* file, int line, std::uint64_t size)
{
    QxAllocationContext context = makeContext(object, function, file, line, size);
    context.mTypedObject = object;
    // A null object keeps an empty type name and prints in the untyped form, since the printing
    // code tests mTypedObject.
    if (object)
        context.mTypeName = typeName;
    add(context);
}

void QxAllocationRegistry::unregister(const void* address)
{
    Record* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Bucket& bucket = mBuckets[bucketOf(address)];
        // The walk starts at the oldest record and stops at the first match: if serials 3 and 8
        // share an address, 3 goes and 8 stays.
        for (Record* record = bucket.mFirst; record; record = record->mNext) {
            if (record->mContext.mAddress != address)
                continue;
            (record->mPrevious ? record->mPrevious->mNext : bucket.mFirst) = record->mNext;
            (record->mNext ? record->mNext->mPrevious : bucket.mLast) = record->mPrevious;
            --bucket.mCount;
            --mTotal;
            found = record;
            break;
        }
    }
    // Once unlinked, the record can't be reached by another thread, so it is freed after the lock
    // is released. Without a match this deletes null, which does nothing.
    delete found;
}

std::uint64_t QxAllocationRegistry::getTotal()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTotal;
}

// Advances the serial counter by the number of records copied: with three live records and a last
// serial of 5, the next registration gets 9.
void QxAllocationRegistry::dump(std::ostream& stream)
{
    std::vector<QxAllocationContext> snapshot;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // mTotal counts the records of all buckets, so the copying below never has to grow the
        // vector.
        snapshot.reserve(mTotal);
        for (const Bucket& bucket : mBuckets)
            for (const Record* record = bucket.mFirst; record; record = record->mNext)
                snapshot.push_back(record->mContext);
        // Taking the snapshot numbers its copies too: later registrations come after them.
        mSerial += snapshot.size();
    }
    // The buckets are visited in hash order, so only the sort brings back registration order
    // across them.
    std::sort(snapshot.begin(), snapshot.end(),
              [](const QxAllocationContext& a, const QxAllocationContext& b) { return a.mSerial < b.mSerial; });
    for (const QxAllocationContext& context : snapshot)
        stream << context << "\n";
}

void QxAllocationRegistry::dump()
{
    dump(std::cout);
    // The lines end in a plain line feed, which need not flush, so the output is pushed out here.
    std::cout.flush();
}

bool QxAllocationRegistry::dump(const std::string& path)
{
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return false;
    dump(file);
    // The stream remembers errors, so a write failure it met during the dump gives false here.
    return static_cast<bool>(file);
}

void QxAllocationRegistry::trace(const std::string& file, int line, const std::string& label,
                                 const QxAllocationContext& context)
{
    // 64-bit serials and sizes are printed whole: 32-bit formats would truncate them, and passing a
    // 64-bit value to "%d" is undefined.
    const auto serial = static_cast<unsigned long long>(context.mSerial);
    const auto size = static_cast<unsigned long long>(context.mSize);
    const char* function = orEmpty(context.mFunction);
    const char* source = orEmpty(context.mFile);
    // The object pointers only choose the format and are not followed. The serial is padded to
    // seven places, so 42 prints after five spaces.
    if (context.mTypedObject) {
        const char* name = context.mTypeName.c_str();
        qxTrace(file, line, "%s: QxAllocationContext: [#%7llu] %s @\xC2\xA0%p [%llu] alloc'd in %s from %s:%d",
                label.c_str(), serial, name, context.mAddress, size, function, source, context.mLine);
    } else if (context.mOtherObject1 || context.mOtherObject2) {
        qxTrace(file, line, "%s: QxAllocationContext: [#%7llu] NO_RTTI %p [%llu] alloc'd in %s from %s:%d",
                label.c_str(), serial, context.mAddress, size, function, source, context.mLine);
    } else {
        qxTrace(file, line, "%s: QxAllocationContext: [#%7llu] %p [%llu] alloc'd in %s from %s:%d", label.c_str(),
                serial, context.mAddress, size, function, source, context.mLine);
    }
}
