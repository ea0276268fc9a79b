#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A path under the test data folder (tests/data, which the test runner names in QX_TEST_DATA; relative to the
// working directory without it).
inline std::string testDataPath(const std::string& relative)
{
    const char* folder = std::getenv("QX_TEST_DATA");
    return std::string(folder ? folder : "tests/data") + "/" + relative;
}

// Bytes 0, 1, 2, ... 255, 0, 1, ... so that every range is recognisable.
inline std::string countingBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}
