// The replay driver of a fuzz target: runs its entry point once over every file of the folders and files
// named on the command line, as libFuzzer would run a single input, so that a build without libFuzzer (the
// gcc sanitizer build of the tests) checks the saved corpora and crash inputs. A folder is read one level
// deep, in name order. A folder or file that is not there is an error, unless "--optional" precedes it (a
// target's crash folder exists only once a crash was kept). Exit status 0 when every input ran, 2 for wrong
// arguments; a fault in the entry point ends the program the way the sanitizers end it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--optional] FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    bool optional = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--optional") {
            optional = true;
            continue;
        }
        const std::filesystem::path path(argv[i]);
        const bool mayBeMissing = optional;
        optional = false;
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else if (!mayBeMissing || std::filesystem::exists(path, error)) {
            // A corpus that is not there is a mistake of the caller, not an empty corpus.
            std::fprintf(stderr, "%s: not a folder or a file\n", argv[i]);
            return 2;
        }
    }

    for (const std::filesystem::path& input : inputs) {
        std::vector<uint8_t> bytes;
        if (!readFile(input, bytes)) {
            std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
            return 2;
        }
        // Printed first, so that the input of a fault is the last line before the sanitizer's report.
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
        // An empty vector may have no storage: libFuzzer passes a valid pointer even for no bytes.
        static const uint8_t empty = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &empty : bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
