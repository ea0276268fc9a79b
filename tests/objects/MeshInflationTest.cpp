#include "objects/MeshCodecSupport.h"

#include "meshcodec/QxCTMInflater.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

using namespace QxCTM;

namespace {

const char* methodName(CTMenum method)
{
    return method == CTM_METHOD_RAW ? "RAW" : method == CTM_METHOD_MG1 ? "MG1" : "MG2";
}

// Sets how many helpers a load may use for the life of the object.
class HelperLimit
{
public:
    explicit HelperLimit(size_t count) : mSaved(QxCTMInflater::getMaxHelpers())
    {
        QxCTMInflater::setMaxHelpers(count);
    }
    ~HelperLimit() { QxCTMInflater::setMaxHelpers(mSaved); }
    HelperLimit(const HelperLimit&) = delete;
    HelperLimit& operator=(const HelperLimit&) = delete;

private:
    size_t mSaved;
};

uint32_t uintAt(const Bytes& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void putUInt(Bytes& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Where each packed array of an MG1 or MG2 stream starts (its packed size, then 5 property bytes, then the
// data), in stream order.
std::vector<size_t> packedArrays(const Bytes& bytes)
{
    const bool mg2 = std::memcmp(bytes.data() + 8, "MG2", 4) == 0;
    const uint32_t uvMaps = uintAt(bytes, 20), attribMaps = uintAt(bytes, 24), flags = uintAt(bytes, 28);
    size_t at = 36 + uintAt(bytes, 32);
    std::vector<size_t> arrays;
    const auto array = [&] {
        arrays.push_back(at);
        at += 9 + uintAt(bytes, at);
    };
    const auto string = [&] { at += 4 + uintAt(bytes, at); };
    if (mg2)
        at += 4 + 44;
    const int plainChunks = (mg2 ? 3 : 2) + (flags & 1 ? 1 : 0);
    for (int chunk = 0; chunk < plainChunks; ++chunk) {
        at += 4;
        array();
    }
    for (uint32_t m = 0; m < uvMaps; ++m) {
        at += 4;
        string();
        string();
        at += mg2 ? 4 : 0;
        array();
    }
    for (uint32_t m = 0; m < attribMaps; ++m) {
        at += 4;
        string();
        at += mg2 ? 4 : 0;
        array();
    }
    EXPECT_EQ(at, bytes.size());
    return arrays;
}

// Every array a load delivers, byte for byte, or the load's error.
struct Decoded
{
    CTMenum mError = CTM_NONE;
    Bytes mArrays;

    bool operator==(const Decoded&) const = default;
};

void append(Bytes& to, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size > 0)
        to.insert(to.end(), bytes, bytes + size);
}

Decoded decode(const Bytes& stream, CTMenum mode)
{
    Context context = newContext(mode);
    if (mode == CTM_IMPORT_INTERLEAVED)
        ctmIndicesTypeForInterleaved(context.get(), CTM_INDICES_16);
    ByteSource source{stream};
    ctmLoadCustom(context.get(), &ByteSource::read, &source);
    Decoded decoded;
    decoded.mError = ctmGetError(context.get());
    if (decoded.mError != CTM_NONE) {
        EXPECT_EQ(ctmGetInteger(context.get(), CTM_VERTEX_COUNT), 0u) << "a failed load keeps no mesh";
        return decoded;
    }
    if (mode == CTM_IMPORT) {
        const MeshData mesh = meshOf(context.get());
        append(decoded.mArrays, mesh.mPositions.data(), mesh.mPositions.size() * 4);
        append(decoded.mArrays, mesh.mIndices.data(), mesh.mIndices.size() * 4);
        append(decoded.mArrays, mesh.mNormals.data(), mesh.mNormals.size() * 4);
        for (const std::vector<float>& map : mesh.mUVMaps)
            append(decoded.mArrays, map.data(), map.size() * 4);
        for (const std::vector<float>& map : mesh.mAttribMaps)
            append(decoded.mArrays, map.data(), map.size() * 4);
        return decoded;
    }
    // The mesh buffer's layout: normals, one UV map and one colour map as bytes, 16-bit indices.
    const size_t vertices = ctmGetInteger(context.get(), CTM_VERTEX_COUNT);
    const size_t triangles = ctmGetInteger(context.get(), CTM_TRIANGLE_COUNT);
    append(decoded.mArrays, ctmGetFloatArray(context.get(), CTM_INTERLEAVED_VERTICES), vertices * (24 + 8 + 4));
    append(decoded.mArrays, ctmGetShortIntegerArray(context.get(), CTM_INDICES), triangles * 3 * 2);
    return decoded;
}

Decoded decodeWithHelpers(const Bytes& stream, CTMenum mode, size_t helpers)
{
    HelperLimit limit(helpers);
    return decode(stream, mode);
}

bool helperThreadRuns()
{
    DIR* tasks = opendir("/proc/self/task");
    bool found = false;
    while (dirent* task = tasks ? readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        found = found || (std::getline(comm, name) && name == "QxCTMInflate");
    }
    if (tasks)
        closedir(tasks);
    return found;
}

const MeshData& sampleMesh(size_t vertices)
{
    static std::map<size_t, MeshData> meshes;
    MeshData& mesh = meshes[vertices];
    if (mesh.mPositions.empty())
        mesh = makeMesh({vertices, true, 1, 1}, uint32_t(vertices));
    return mesh;
}

Bytes sampleStream(CTMenum method, size_t vertices, bool shortIndices = false)
{
    EncodeOptions options;
    options.mMethod = method;
    options.mLevel = 9;
    options.mShortIndices = shortIndices;
    return encodeMesh(sampleMesh(vertices), options);
}

} // namespace

// Arrays inflated side by side decode to the very bytes of arrays inflated one after the other, from a mesh
// too small for helpers to one whose every array is worth one.
TEST(MeshInflation, ConcurrentInflationGivesTheSerialArrays)
{
    struct Case
    {
        CTMenum method;
        bool shortIndices;
        CTMenum mode;
    };
    const Case cases[] = {
        {CTM_METHOD_RAW, false, CTM_IMPORT},
        {CTM_METHOD_MG1, false, CTM_IMPORT},
        {CTM_METHOD_MG2, false, CTM_IMPORT},
        {CTM_METHOD_MG2, true, CTM_IMPORT_INTERLEAVED},
    };
    for (size_t vertices : {40, 6000, 30000}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << methodName(c.method) << (c.shortIndices ? " 16-bit" : "") << ", " << vertices
                         << " vertices" << (c.mode == CTM_IMPORT ? "" : ", interleaved"));
            const Bytes stream = sampleStream(c.method, vertices, c.shortIndices);
            const Decoded serial = decodeWithHelpers(stream, c.mode, 0);
            ASSERT_EQ(serial.mError, CTM_NONE);
            ASSERT_FALSE(serial.mArrays.empty());
            EXPECT_TRUE(decodeWithHelpers(stream, c.mode, QxCTMInflater::mscMaxHelpers) == serial);
            EXPECT_TRUE(decodeWithHelpers(stream, c.mode, 1) == serial);
        }
    }
    EXPECT_TRUE(helperThreadRuns()) << "no stream was large enough for the helpers";
}

// One damaged array fails the whole load with its LZMA error, whichever array it is and whether the others
// inflate beside it or not; nothing of the others is kept (the sanitizer build checks for leaks).
TEST(MeshInflation, ADamagedArrayFailsTheWholeLoad)
{
    struct Damage
    {
        const char* name;
        void (*apply)(Bytes&, size_t array);
    };
    const Damage damages[] = {
        {"corrupt properties", [](Bytes& b, size_t at) { b[at + 4] = 0xFF; }},
        {"data cut in half",
         [](Bytes& b, size_t at) {
             const uint32_t size = uintAt(b, at);
             b.erase(b.begin() + long(at + 9 + size / 2), b.begin() + long(at + 9 + size));
             putUInt(b, at, size / 2);
         }},
        {"stream ends inside the array", [](Bytes& b, size_t at) { b.resize(at + 9 + uintAt(b, at) / 2); }},
    };
    for (CTMenum method : {CTM_METHOD_MG1, CTM_METHOD_MG2}) {
        const Bytes stream = sampleStream(method, 10000);
        const std::vector<size_t> arrays = packedArrays(stream);
        ASSERT_EQ(arrays.size(), method == CTM_METHOD_MG2 ? 6u : 5u);
        for (size_t a = 0; a < arrays.size(); ++a) {
            for (const Damage& damage : damages) {
                Bytes damaged = stream;
                damage.apply(damaged, arrays[a]);
                for (size_t helpers : {size_t(0), QxCTMInflater::mscMaxHelpers}) {
                    SCOPED_TRACE(::testing::Message() << methodName(method) << ", array " << a << ", "
                                                      << damage.name << ", " << helpers << " helpers");
                    EXPECT_EQ(decodeWithHelpers(damaged, CTM_IMPORT, helpers).mError, CTM_LZMA_ERROR);
                }
            }
        }
    }
}

// The arrays are read off the stream before any is inflated, yet a load reports what it would meet reading
// them one after the other: the first failure along the stream.
TEST(MeshInflation, TheFirstFailureAlongTheStreamIsReported)
{
    const Bytes mg1 = sampleStream(CTM_METHOD_MG1, 10000);
    const Bytes mg2 = sampleStream(CTM_METHOD_MG2, 10000);
    const auto breakTagOf = [](Bytes& b, size_t array) { b[packedArrays(b)[array] - 4] = 'X'; };
    const auto corrupt = [](Bytes& b, size_t array) { b[packedArrays(b)[array] + 4] = 0xFF; };
    struct Case
    {
        const char* name;
        const Bytes& stream;
        std::function<void(Bytes&)> damage;
        CTMenum expected;
    };
    const Case cases[] = {
        {"corrupt indices, then a bad tag (MG1)", mg1, [&](Bytes& b) { corrupt(b, 0), breakTagOf(b, 2); },
         CTM_LZMA_ERROR},
        {"corrupt grid indices, then a bad tag (MG2)", mg2, [&](Bytes& b) { corrupt(b, 1), breakTagOf(b, 3); },
         CTM_LZMA_ERROR},
        // Fewer vertices than the indices refer to: the index check comes before the normals' chunk.
        {"indices out of range, then a bad tag (MG2)", mg2,
         [&](Bytes& b) { breakTagOf(b, 3), putUInt(b, 12, 2000); }, CTM_INVALID_MESH},
        {"indices out of range, then corrupt normals (MG2)", mg2,
         [&](Bytes& b) { corrupt(b, 3), putUInt(b, 12, 2000); }, CTM_INVALID_MESH},
    };
    for (const Case& c : cases) {
        Bytes damaged = c.stream;
        c.damage(damaged);
        for (size_t helpers : {size_t(0), QxCTMInflater::mscMaxHelpers}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << helpers << " helpers");
            EXPECT_EQ(decodeWithHelpers(damaged, CTM_IMPORT, helpers).mError, c.expected);
        }
    }
}

// Loads on several threads at once share the pool's helpers: each gets its own arrays and errors, and none
// waits forever for a helper busy with another load.
TEST(MeshInflationThreads, LoadsOnSeveralThreadsShareTheHelpers)
{
    HelperLimit limit(QxCTMInflater::mscMaxHelpers);
    std::vector<Bytes> streams = {sampleStream(CTM_METHOD_MG1, 6000), sampleStream(CTM_METHOD_MG2, 6000),
                                  sampleStream(CTM_METHOD_MG2, 6000, true)};
    Bytes damaged = streams[1];
    damaged[packedArrays(damaged)[4] + 4] = 0xFF;
    streams.push_back(damaged);
    std::vector<Decoded> expected;
    for (const Bytes& stream : streams)
        expected.push_back(decode(stream, CTM_IMPORT));
    ASSERT_EQ(expected.back().mError, CTM_LZMA_ERROR);

    constexpr size_t kThreads = 4;
    constexpr size_t kRounds = 2;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (size_t round = 0; round < kRounds; ++round) {
                for (size_t s = 0; s < streams.size(); ++s) {
                    const size_t which = (s + t) % streams.size();
                    if (!(decode(streams[which], CTM_IMPORT) == expected[which]))
                        ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}
