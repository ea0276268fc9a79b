#pragma once

// The engine's built-in resources, compiled in by the build (cmake/EmbedResources.cmake) from the files of
// resources/engine: each file's bytes are the constant array internal_files_ns::<file name with "." as "_">,
// with its length in <that name>_len (sky.frag: internal_files_ns::sky_frag, sky_frag_len).
namespace internal_files_ns {

struct File
{
    // "internal://" followed by the file name.
    const char* mName;
    const unsigned char* mData;
    unsigned int mLength;
};

// Every built-in resource; `count` receives their number. The array and the bytes live as long as the
// process.
const File* getFiles(unsigned int& count);

} // namespace internal_files_ns
