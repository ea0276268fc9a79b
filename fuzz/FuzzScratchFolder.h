#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A folder of the process's own under the temporary folder ($TMPDIR, else /tmp), for targets whose reader
// takes files by path. Made by the first call of get() and removed with its files when the process exits
// normally (a crash leaves it behind). One thread.
class FuzzScratchFolder
{
public:
    static FuzzScratchFolder& get();

    const std::string& getPath() const { return mPath; }
    // Replaces the file's content; its path. A file that cannot be written ends the process: the target
    // could only report wrong results.
    std::string write(const std::string& name, const uint8_t* data, size_t size) const;

private:
    FuzzScratchFolder();
    ~FuzzScratchFolder();
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

    std::string mPath;
};
