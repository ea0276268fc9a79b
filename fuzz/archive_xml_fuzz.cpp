// Scene archives in their XML form, which a bundle may carry in place of the binary one: the document, the
// archive tree read from its elements and the objects it builds, then what the engine first does with a
// loaded scene: its bounds and a pick through it.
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
    QxRefPtr<QxObject> object = host.getArchiveManager().deserialize(stream, "xml", &error);
    fuzzUseScene(host, object.get());
    return 0;
}
