/*
 * Gives a test a uniquely named directory under the system's temporary path, and deletes it on
 * destruction.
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
        std::vector<char> name(pattern.begin(), pattern.end());
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
        name.push_back('\0');
        EXPECT_NE(mkdtemp(name.data()), nullptr);
        mPath = name.data();
    }
    ~TempDir()
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing out of the destructor.
        std::filesystem::remove_all(mPath, ignored);
    }

    std::string file(const std::string& name) const { return mPath + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the semicolon, flushing the bytes before the path is
        // returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

private:
    std::string mPath;
};
