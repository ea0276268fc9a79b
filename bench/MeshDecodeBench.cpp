#include "BenchResults.h"
#include "objects/MeshCodecSupport.h"
#include "objects/ReferenceMeshCodec.h"

#include "bytearrays/QxByteArray.h"
#include "meshcodec/QxCTMInflater.h"
#include "renderer/QxCTMBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

// Mesh decoding throughput in MB/s of decoded mesh (positions, normals, one UV map, one colour map and the
// indices as 32-bit values), ours and the reference library's on the same streams, then a table of both
// side by side with their ratio. The streams are ours, in the three methods (32-bit indices, which the
// reference reads). Rates are of wall-clock time: ours inflates a stream's packed arrays on helper threads
// too, whose work the calling thread's processor time would not show; "ours, 1 thread" is ours with the
// arrays inflated one after the other on the calling thread.

using namespace QxCTM;

namespace {

struct Stream
{
    Bytes mBytes;
    int64_t mDecodedBytes = 0;
};

const char* methodName(CTMenum method)
{
    return method == CTM_METHOD_RAW ? "RAW" : method == CTM_METHOD_MG1 ? "MG1" : "MG2";
}

const Stream& streamFor(CTMenum method, size_t vertices)
{
    static std::map<std::pair<int, size_t>, Stream> streams;
    Stream& stream = streams[{int(method), vertices}];
    if (stream.mBytes.empty()) {
        const MeshData mesh = makeMesh({vertices, true, 1, 1}, 2024);
        EncodeOptions options;
        options.mMethod = method;
        options.mLevel = 9;
        stream.mBytes = encodeMesh(mesh, options);
        stream.mDecodedBytes =
            int64_t(mesh.vertexCount()) * (12 + 12 + 8 + 16) + int64_t(mesh.mIndices.size()) * 4;
    }
    return stream;
}

void ours(benchmark::State& state, CTMenum method)
{
    const Stream& stream = streamFor(method, size_t(state.range(0)));
    for (auto _ : state) {
        Context context = newContext(CTM_IMPORT);
        ByteSource source{stream.mBytes};
        ctmLoadCustom(context.get(), &ByteSource::read, &source);
        if (ctmGetError(context.get()) != CTM_NONE)
            state.SkipWithError("decoding failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.mDecodedBytes);
}

void oursOneThread(benchmark::State& state, CTMenum method)
{
    const size_t helpers = QxCTMInflater::getMaxHelpers();
    QxCTMInflater::setMaxHelpers(0);
    ours(state, method);
    QxCTMInflater::setMaxHelpers(helpers);
}

void reference(benchmark::State& state, CTMenum method)
{
    const Stream& stream = streamFor(method, size_t(state.range(0)));
    for (auto _ : state) {
        if (!referenceLoad(stream.mBytes))
            state.SkipWithError("decoding failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.mDecodedBytes);
}

// What the engine runs when it reads a model: the mesh buffer's interleaved load into vertex and index
// buffers.
void meshBuffer(benchmark::State& state, CTMenum method)
{
    const Stream& stream = streamFor(method, size_t(state.range(0)));
    auto* bytes = new unsigned char[stream.mBytes.size()];
    std::copy(stream.mBytes.begin(), stream.mBytes.end(), bytes);
    QxRefPtr<QxByteArray> array(new QxByteArray(int32_t(stream.mBytes.size()), 1, bytes, true));
    for (auto _ : state) {
        QxRefPtr<QxCTMBuffer> buffer(new QxCTMBuffer());
        buffer->load(1, array);
        if (!buffer->getVertexBuffer())
            state.SkipWithError("decoding failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.mDecodedBytes);
}

// Keeps every run's throughput for the closing table.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end() && !run.error_occurred && run.run_type == Run::RT_Iteration) {
                std::string name = run.benchmark_name();
                const std::string realTime = "/real_time";
                if (name.ends_with(realTime))
                    name.resize(name.size() - realTime.size());
                mThroughput[name] = found->second.value / 1e6;
            }
        }
    }

    void printComparison() const
    {
        std::printf("\n%-14s %12s %12s %8s %18s %16s\n", "stream", "ours MB/s", "ref MB/s", "ratio",
                    "mesh buffer MB/s", "ours, 1 thread");
        for (CTMenum method : {CTM_METHOD_RAW, CTM_METHOD_MG1, CTM_METHOD_MG2}) {
            for (int vertices : {10000, 65000}) {
                const std::string suffix = std::string(methodName(method)) + "/" + std::to_string(vertices);
                const double ourRate = rate("ours/" + suffix);
                const double referenceRate = rate("reference/" + suffix);
                const std::string row = suffix;
                std::printf("%-14s %12.1f %12.1f %8.2f %18.1f %16.1f\n", row.c_str(), ourRate, referenceRate,
                            referenceRate > 0 ? ourRate / referenceRate : 0.0, rate("meshBuffer/" + suffix),
                            rate("oursOneThread/" + suffix));
                if (method != CTM_METHOD_RAW)
                    benchresults::recordRatio("bench_mesh_decode", "decode on one thread / reference, " + suffix,
                                              rate("oursOneThread/" + suffix), referenceRate, "MB/s",
                                              benchresults::Goal::eAtLeast, 1.5);
            }
        }
    }

private:
    double rate(const std::string& name) const
    {
        const auto found = mThroughput.find(name);
        return found == mThroughput.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> mThroughput;
};

} // namespace

int main(int argc, char** argv)
{
    for (CTMenum method : {CTM_METHOD_RAW, CTM_METHOD_MG1, CTM_METHOD_MG2}) {
        const std::string name = methodName(method);
        benchmark::RegisterBenchmark(("ours/" + name).c_str(), ours, method)
            ->Arg(10000)
            ->Arg(65000)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("oursOneThread/" + name).c_str(), oursOneThread, method)
            ->Arg(10000)
            ->Arg(65000)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("reference/" + name).c_str(), reference, method)
            ->Arg(10000)
            ->Arg(65000)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("meshBuffer/" + name).c_str(), meshBuffer, method)
            ->Arg(10000)
            ->Arg(65000)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
