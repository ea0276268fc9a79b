#pragma once

#include "support/BackEndSurface.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

// What a run of the host program gave: its exit status and what it wrote.
struct QxmapRun
{
    int status = -1;
    std::string output;
    std::string errors;
};

// The program's own lines of its output: the engine's log lines ("<date> <time> --- [LEVEL] ...") share the
// standard output with them.
inline std::string withoutLogLines(const std::string& output)
{
    std::string kept;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(start, end - start);
        if (line.find(" --- [") == std::string::npos)
            kept += line;
        start = end;
    }
    return kept;
}

// Runs `qxmap ARGUMENTS` with its output in `dir`; `prefix` goes in front of the command (a bound on its
// time, for instance).
//
// In a sanitized build the program ends with the leak check, whose tracer can crash ("Tracer caught signal")
// after the program did its work: such a run is repeated as tests/run-sanitized.sh repeats a test program,
// once as it was, then with thread-local storage left out of the leak check. The commands run here write
// into the test's own folder, so a repetition finds what the first run found.
inline QxmapRun runQxmap(const std::string& arguments, const TempDir& dir, const std::string& prefix = "")
{
    const std::string output = dir.file("stdout.txt");
    const std::string errors = dir.file("stderr.txt");
    QxmapRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string leakCheck =
            attempt < 2 ? ""
                        : "env LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}use_tls=0:suppressions=" +
                              testDataPath("../lsan-without-tls.supp") + "\" ";
        const int raw = std::system(
            (leakCheck + prefix + std::string(QX_QXMAP) + " " + arguments + " > " + output + " 2> " + errors)
                .c_str());
        run = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(output), readFile(errors)};
        if (run.status == 0 || run.errors.find("Tracer caught signal") == std::string::npos)
            break;
    }
    return run;
}

// `qxmap render`'s options for the back end: none for OpenGL ES 2, the default, so that the README's commands
// are what the tests run.
inline std::string rendererOption(BackEnd backEnd)
{
    return backEnd == BackEnd::eVulkan ? " --renderer vulkan" : "";
}

// What goes in front of a `qxmap render` of the back end. Vulkan runs with the validation layer on
// (QX_VK_VALIDATION=1; isValidated checks what it said) and without LeakSanitizer: the loader unloads the
// driver at exit, and the driver's own leftovers then show with no module to name them. The view tests check
// the same Vulkan path for leaks in-process, with the driver kept loaded.
inline std::string rendererPrefix(BackEnd backEnd)
{
    return backEnd == BackEnd::eVulkan ? "env QX_VK_VALIDATION=1 ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" "
                                       : "";
}

// A run of `qxmap render --renderer vulkan` had the validation layer on and it reported no error.
inline testing::AssertionResult isValidated(const QxmapRun& run)
{
    if (run.errors.find("validation was asked for") != std::string::npos)
        return testing::AssertionFailure() << "the validation layer is not installed: " << run.errors;
    if (run.errors.find("Vulkan validation error") != std::string::npos)
        return testing::AssertionFailure() << run.errors;
    return testing::AssertionSuccess();
}
