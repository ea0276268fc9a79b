/*
 * Gives a test a uniquely named scratch directory for its lifetime, with helpers for paths and
 * files in it and for recognisable file contents.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A directory of its own for one test, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxtest-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        EXPECT_NE(mkdtemp(name.data()), nullptr);
        mPath = name.data();
    }
    ~TempDir()
    {
        // With an error_code, a failed removal is not thrown out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    std::string file(const std::string& name) const { return mPath + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is closed when this statement ends, before the path is returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

private:
    std::string mPath;
};

// Bytes 0, 1, 2, ... 255, 0, 1, ... so that every range is recognisable.
inline std::string countingBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}
