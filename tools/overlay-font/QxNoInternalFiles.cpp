// The built-in resource table of the engine that the build-time tools link: the tools make some of those
// resources, so their engine has none.
#include "application/loading/QxInternalFiles.h"

namespace internal_files_ns {

const File* getFiles(unsigned int& count)
{
    count = 0;
    return nullptr;
}

} // namespace internal_files_ns
