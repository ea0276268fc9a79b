// A downloaded map archive unpacked over a cached copy by the safe unpack. Whatever the bytes: nothing is
// written beside the cache folder, a failure (code 2) leaves the cached copy exactly as it was, and a
// success leaves no link in the folder.
#include "FuzzCheck.h"
#include "FuzzScratchFolder.h"

#include "framework/ZQRError.h"
#include "platform/storage/FileManager.h"
#include "sdk/utilities/ZQRFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzScratchFolder& scratch = FuzzScratchFolder::get();
    const std::string archive = scratch.write("bundle.zip", data, size);
    const std::string root = scratch.getPath() + "/root";
    const std::string cache = root + "/cache";
    platform::removeTree(root);
    FUZZ_CHECK(platform::createDirectory(cache + "/hall", true));
    const std::string cached = "cached copy";
    FUZZ_CHECK(platform::writeFileAtomically(cache + "/hall/keep.txt", cached.data(), cached.size()));

    ZQRError error;
    const bool unpacked = ZQRFiles::safeUnzip(archive, cache, &error);

    std::vector<std::string> names;
    FUZZ_CHECK(platform::contentsOfDirectory(root, names));
    FUZZ_CHECK(names == std::vector<std::string>{"cache"});
    FUZZ_CHECK(platform::contentsOfDirectory(scratch.getPath(), names));
    FUZZ_CHECK((names == std::vector<std::string>{"bundle.zip", "root"}));
    std::vector<std::string> entries;
    FUZZ_CHECK(platform::enumerateDirectory(cache, entries));
    if (!unpacked) {
        FUZZ_CHECK(error.mCode == 2 && error.mReason.rfind("Unzip problem: ", 0) == 0 &&
                   error.mReason.size() > 15);
        FUZZ_CHECK((entries == std::vector<std::string>{"hall", "hall/keep.txt"}));
        platform::Bytes bytes;
        FUZZ_CHECK(platform::readFile(cache + "/hall/keep.txt", bytes));
        FUZZ_CHECK(std::string(bytes.begin(), bytes.end()) == cached);
        return 0;
    }
    FUZZ_CHECK(error.mCode == 0);
    for (const std::string& entry : entries) {
        struct stat info;
        FUZZ_CHECK(::lstat((cache + "/" + entry).c_str(), &info) == 0 && !S_ISLNK(info.st_mode));
    }
    return 0;
}
