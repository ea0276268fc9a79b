#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// What a shell command printed, its errors within its output, and its exit status (-1 when it could not be
// run or did not exit normally).
struct CommandRun
{
    int status = -1;
    std::string output;
};

inline CommandRun runCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (size_t read = std::fread(buffer, 1, sizeof(buffer), pipe))
        run.output.append(buffer, read);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The command that runs this test program again for `testName` alone, behind `prefix` (env's own options and
// variables, then any wrapper such as xvfb-run). ctest's shard variables are left behind: in the child's shard
// the one test it is asked for may not be. Empty when the program cannot find itself.
inline std::string commandRunningThisTest(const std::string& testName, const std::string& prefix)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return {};
    return "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS " + prefix + " '" + self +
           "' --gtest_filter=" + testName;
}
