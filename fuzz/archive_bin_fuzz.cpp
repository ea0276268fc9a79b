// Binary scene archives as a bundle carries them (the tiles of a floor, a library's entries, a font): the
// header and its list of filters ("null", "zlib", "encryption", alone or chained), the body the filters
// decode, the archive tree and the objects it builds, then what the engine first does with a loaded scene:
// its bounds and a pick through it.
#include "FuzzArchiveHost.h"
#include "FuzzSceneUse.h"

#include "archive/QxArchiveInputStream.h"
#include "archivemanager/QxArchiveManager.h"
#include "classes/QxObject.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzArchiveHost host;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    QxArchiveError error = QxArchiveError::eNone;
    QxRefPtr<QxObject> object = host.getArchiveManager().deserialize(stream, "bin", &error);
    fuzzUseScene(host, object.get());
    return 0;
}
