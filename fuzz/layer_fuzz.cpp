// Layer archives and library archives as a bundle's layers read them: the root (a data layout: the
// quadtree of a floor, the table of a library) read progressively from the head of the file, then the
// parts at the offsets the root gives them. The file is one layer's archive and library at once, and the
// archives of a layer of each kind (simple, gradient, terrain): each is made from it by its loader and its
// node walked as a frame walks it. The parts are read as the layers' requests read them, and an image
// part is decoded as a library texture; what a scene part holds is the scene archive targets' concern.
#include "FuzzArchiveHost.h"
#include "FuzzSceneUse.h"
#include "FuzzScratchFolder.h"
#include "FuzzTextureCheck.h"

#include "application/loading/QxLayerDescription.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "classes/QxClassType.h"
#include "layerdata/QxDataLayout.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "scene/QxNode.h"
#include "xml/QxXmlDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

// Parts beyond these are not read: a table may list millions, and a few parts show how the offsets are
// taken as well as all of them would.
constexpr unsigned mscMaxParts = 16;

const char* const mscLayers = R"(<dataset>
    <layer name="simple" type="QxSimpleLayer" archive="layer.bin" library="layer.bin" translate="0,0,3"/>
    <layer name="gradient" type="QxGradientLayer" archive="layer.bin" library="layer.bin" spotPrefix="spot"/>
    <layer name="terrain" type="QxTerrainLayer" demArchive="layer.bin" cartoArchive="layer.bin"/>
</dataset>)";

void readParts(FuzzArchiveHost& host, const std::string& path)
{
    QxRefPtr<QxRealArchive> archive(new QxRealArchive(path, &host.getArchiveManager()));
    if (!archive->load() || !archive->getLayout())
        return;
    const QxDataLayout& layout = *archive->getLayout();
    std::set<uint32_t> offsets;
    for (unsigned index = 0; index < layout.getElementCount() && offsets.size() < mscMaxParts; ++index) {
        // Parts that were not written share the offset of the next one: read once.
        if (!offsets.insert(layout.getElementOffset(index)).second)
            continue;
        QxRefPtr<QxObject> part = archive->loadPart(index);
        if (!part)
            continue;
        if (part->getType()->isKindOf("QxByteArray")) {
            const auto& array = static_cast<const QxByteArray&>(*part);
            if (array.getData() && array.getSize() > 0) {
                QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
                bytes->copyData(array.getData(), unsigned(array.getSize()));
                fuzzDecodeTexture(*bytes);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzScratchFolder& folder = FuzzScratchFolder::get();
    const std::string path = folder.write("layer.bin", data, size);
    FuzzArchiveHost host(folder.getPath());
    QxArchiveManager& manager = host.getArchiveManager();
    QxLayerRegistry& registry = *manager.getLayerRegistry();

    QxXmlDocument layers(mscLayers);
    QxXmlNode element = layers.select("/dataset/layer");
    while (element.hasNext()) {
        element.next();
        QxLayerDescription description;
        element.getString("@name", description.mName, "");
        element.getString("@type", description.mType, "");
        // A handle of its own on the element, as the configuration gives its layers.
        description.mNode = element.select(".");
        description.mNode.next();
        if (QxLayer* layer = registry.createLayer(description, &manager))
            fuzzUseScene(host, layer->editNode());
    }
    registry.clear();
    readParts(host, path);
    return 0;
}
