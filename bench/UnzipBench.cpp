// Unpacking a large map archive through the SDK's safe unpack beside the system's `unzip -q` on the same
// file, in the same run: each runs in a child process of its own (fresh target folder each time), timed by
// the wall clock, its peak memory taken from the child's resource usage. The archive (written by Python's
// zipfile in the set-up) holds incompressible and compressible entries, about 200 MB in all.
//
// Usage: bench_unzip [runs]   (default 3; the median is printed)

#include "sdk/utilities/ZQRFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The seed fixes the words and the slices, but os.urandom ignores it, so the texture entries
// differ from one archive to the next. Unpacked, the 330 entries of 1 MiB come to about 346.0 MB.
const char* const mscMakeArchive = R"PY(
import os, random, sys, zipfile
path = sys.argv[1]
random.seed(26)
words = ["".join(random.choices("abcdefghijklmnopqrstuvwxyz", k=random.randint(2, 10))) for _ in range(3000)]
pool = (" ".join(random.choices(words, k=900000))).encode()
mib = 1 << 20
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(110):
        z.writestr("venue/textures/t%03d.bin" % i, os.urandom(mib))
    for i in range(220):
        at = random.randrange(0, len(pool) - mib)
        z.writestr("venue/data/d%03d.json" % i, pool[at:at + mib])
)PY";

// The defaults describe a failed run, which runChild returns unchanged if the fork or the wait
// fails.
struct Run
{
    double mSeconds = 0.0;
    long mPeakKiB = 0;
    bool mOk = false;
};

// Runs one program, looked up on PATH by its first argument, and blocks until it ends.
Run runChild(const std::vector<std::string>& arguments)
{
    // The pointers borrow the strings in arguments, which outlive the exec. Building the list
    // before the fork leaves the child nothing to do but exec.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Started before the fork, so the cost of starting the process counts for both tools alike.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Run run;
    int status = 0;
    // wait4 fills this for the one child waited for; getrusage over all children would give the
    // largest peak so far, mixing the two tools.
    struct rusage usage = {};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        run.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.mPeakKiB = usage.ru_maxrss;
        // A child killed by a signal fails here, and so does one whose exec failed, through exit
        // code 127.
        run.mOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return run;
}

// Sorts its own copy and needs at least one value. An even count gives the upper of the middle
// two: index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The child's side: one unpack.
    if (argc == 4 && std::string(argv[1]) == "--unpack")
        return ZQRFiles::safeUnzip(argv[2], argv[3], nullptr) ? 0 : 1;

    // Text that is not a number becomes 0 in atoi and is raised to 1, so there is at least one run
    // to take a median of.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-unzip-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::string script = (dir / "make.py").string();
    const std::string archive = (dir / "venue.zip").string();
    if (FILE* file = std::fopen(script.c_str(), "w")) {
        std::fputs(mscMakeArchive, file);
        std::fclose(file);
    }
    std::printf("making the archive...\n");
    // Flushed so that the message shows while the script is still working.
    std::fflush(stdout);
    if (std::system(("python3 " + script + " " + archive).c_str()) != 0) {
        std::fprintf(stderr, "python3 could not write the archive\n");
        std::filesystem::remove_all(dir);
        return 1;
    }
    // The full path of this executable, so that the child starts the same program with --unpack
    // however it was launched.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    std::vector<double> oursSeconds, unzipSeconds;
    long oursPeak = 0, unzipPeak = 0;
    bool ok = true;
    // Stops after the first failed run; its figures are stored too, but the medians are only
    // reached when all runs succeeded.
    for (int i = 0; i < runs && ok; ++i) {
        const std::string oursTarget = (dir / "ours").string();
        const std::string unzipTarget = (dir / "unzip").string();
        // Cleared before a run and not after it, so the last run's trees remain for the comparison
        // below.
        std::filesystem::remove_all(oursTarget);
        std::filesystem::remove_all(unzipTarget);
        // Alternating which goes first, so that neither always meets the colder cache.
        Run ours, unzip;
        if (i % 2 == 0) {
            ours = runChild({self, "--unpack", archive, oursTarget});
            unzip = runChild({"unzip", "-q", "-o", archive, "-d", unzipTarget});
        } else {
            unzip = runChild({"unzip", "-q", "-o", archive, "-d", unzipTarget});
            ours = runChild({self, "--unpack", archive, oursTarget});
        }
        ok = ours.mOk && unzip.mOk;
        oursSeconds.push_back(ours.mSeconds);
        unzipSeconds.push_back(unzip.mSeconds);
        // The peak is the largest over all runs, whereas the time is a median.
        oursPeak = std::max(oursPeak, ours.mPeakKiB);
        unzipPeak = std::max(unzipPeak, unzip.mPeakKiB);
    }
    // diff exits with 0 only when both trees hold the same names and contents.
    if (ok)
        ok = std::system(("diff -rq " + (dir / "ours").string() + " " + (dir / "unzip").string()).c_str()) == 0;

    // Counting one tree is enough, since diff has found them equal.
    std::uintmax_t unpacked = 0;
    if (ok) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "ours"))
            if (entry.is_regular_file())
                unpacked += entry.file_size();
    }
    // Read before the folder, and the archive in it, is removed.
    const double archiveMB = static_cast<double>(std::filesystem::file_size(archive)) / 1e6;
    std::filesystem::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "an unpack failed, or the two unpacked trees differ\n");
        return 1;
    }
    const double ours = median(oursSeconds);
    const double reference = median(unzipSeconds);
    std::printf("archive %.1f MB (110 incompressible and 220 compressible 1 MiB entries), %.1f MB unpacked\n",
                archiveMB, static_cast<double>(unpacked) / 1e6);
    std::printf("safe unpack  median %.3f s over %d runs, peak RSS %.1f MB\n", ours, runs, oursPeak / 1024.0);
    std::printf("unzip -q     median %.3f s over %d runs, peak RSS %.1f MB\n", reference, runs,
                unzipPeak / 1024.0);
    std::printf("time ratio safe unpack / unzip: %.2f\n", ours / reference);
    return 0;
}
