#pragma once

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

// Runs `qxmap ARGUMENTS` with its output in `dir`; `prefix` goes in front of the command (a bound on its
// time, for instance).
inline QxmapRun runQxmap(const std::string& arguments, const TempDir& dir, const std::string& prefix = "")
{
    const std::string output = dir.file("stdout.txt");
    const std::string errors = dir.file("stderr.txt");
    const int raw =
        std::system((prefix + std::string(QX_QXMAP) + " " + arguments + " > " + output + " 2> " + errors).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(output), readFile(errors)};
}
