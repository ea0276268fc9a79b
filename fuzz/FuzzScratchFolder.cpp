/*
 * Makes one temporary folder for the process and writes a target's input bytes into it as files,
 * so that a reader that takes paths can open what write() returns. Failing to make the folder or
 * to write a file aborts the process.
 */
#include "FuzzScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

FuzzScratchFolder& FuzzScratchFolder::get()
{
    static FuzzScratchFolder folder;
    return folder;
}

FuzzScratchFolder::FuzzScratchFolder()
{
    const std::string pattern = (std::filesystem::temp_directory_path() / "qxfuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the six X's in place, so it needs a writable, NUL-terminated copy.
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        std::perror("qxfuzz: cannot make a scratch folder");
        std::abort();
    }
    mPath = name.data();
}

FuzzScratchFolder::~FuzzScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::string FuzzScratchFolder::write(const std::string& name, const uint8_t* data, size_t size) const
{
    const std::string path = mPath + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    file.close();
    if (!file) {
        std::fprintf(stderr, "qxfuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}
