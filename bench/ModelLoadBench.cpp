#include "support/EngineArchive.h"

#include "layerdata/QxDataLayout.h"
#include "layerdata/QxRealArchive.h"
#include "meshcodec/QxCTMInflater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The time to load the sample venue's models from their archives, cold: every run is a fresh process that
// asks the kernel to drop the archives' cached pages (as far as a process without privileges can: clean
// pages of files it may read), builds a fresh archive manager and reads every part of every floor archive,
// each decoding its compressed meshes. The median of several runs, with the meshes' arrays inflated side by
// side and one after the other.

namespace {

constexpr int kRuns = 7;

std::vector<std::string> floorArchives()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(QX_SAMPLE_BUNDLE_DIR)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() == ".bin" && path.filename() != "textures.bin")
            paths.push_back(path.string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void dropCachedPages(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0)
        return;
    fdatasync(file);
    posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    close(file);
}

// One cold load in this process: prints the milliseconds and the parts read, or fails.
int loadOnce(size_t helpers)
{
    QxCTMInflater::setMaxHelpers(helpers);
    const std::vector<std::string> paths = floorArchives();
    for (const std::string& path : paths)
        dropCachedPages(path);

    const auto start = std::chrono::steady_clock::now();
    unsigned parts = 0;
    {
        EngineArchive engine;
        for (const std::string& path : paths) {
            QxRefPtr<QxRealArchive> archive(new QxRealArchive(path, &engine.mManager));
            std::string failure;
            if (!archive->load(&failure) || !archive->getLayout()) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), failure.c_str());
                return 1;
            }
            for (unsigned index = 0; index < archive->getLayout()->getElementOffsets().size(); ++index) {
                if (archive->loadPart(index))
                    ++parts;
            }
        }
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %u\n", milliseconds, parts);
    return 0;
}

bool runFresh(size_t helpers, double& milliseconds, unsigned& parts)
{
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --once " + std::to_string(helpers);
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return false;
    const bool read = std::fscanf(child, "%lf %u", &milliseconds, &parts) == 2;
    return pclose(child) == 0 && read;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--once")
        return loadOnce(std::strtoul(argv[2], nullptr, 10));

    const size_t helpers = QxCTMInflater::getMaxHelpers();
    std::printf("\nCold load of the sample venue's models (%zu floor archives), median of %d fresh processes\n",
                floorArchives().size(), kRuns);
    std::printf("%-28s %10s %8s\n", "inflation", "ms", "parts");
    for (size_t limit : {helpers, size_t(0)}) {
        std::vector<double> times;
        unsigned parts = 0;
        for (int run = 0; run < kRuns; ++run) {
            double milliseconds = 0.0;
            if (!runFresh(limit, milliseconds, parts)) {
                std::fprintf(stderr, "a cold load failed\n");
                return 1;
            }
            times.push_back(milliseconds);
        }
        std::sort(times.begin(), times.end());
        const std::string label =
            limit == 0 ? "one thread" : "side by side, " + std::to_string(limit) + " helpers";
        std::printf("%-28s %10.2f %8u\n", label.c_str(), times[times.size() / 2], parts);
    }
    return 0;
}
