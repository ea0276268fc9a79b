// A bundle's configuration (qx_config.xml): the document and the settings read from it (flags, logo,
// datasets with their limits, colours, tags and layers), then what taking it into use reads of it: the
// textures and models it lists, the render states of each dataset and its layers, through their loaders.
// The files it names are looked for in a bundle folder that does not exist: the archives themselves are
// the layer target's input.
#include "FuzzArchiveHost.h"
#include "FuzzResourceAccess.h"

#include "application/loading/QxConfig.h"
#include "archivemanager/QxArchiveManager.h"
#include "geometry/QxModelManager.h"
#include "layers/QxLayerRegistry.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxStateSet.h"
#include "textures/QxTextureLibrary.h"
#include "xml/QxXmlNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResourceAccess access(data, size);
    QxConfig config;
    if (config.load("/bundle/qx_config.xml", &access) != QxConfig::eNoError)
        return 0;
    const QxXmlNode* root = config.getRootNode();
    std::string logo;
    if (config.getFlags().mLogoEnabled)
        config.resolveResource(2, config.getFlags().mLogoResource, logo);

    QxTextureLibrary textures;
    QxXmlNode texturesNode = root->select("/qxconfig/resources/textures");
    while (texturesNode.hasNext()) {
        texturesNode.next();
        textures.loadFromXml(texturesNode, "config", config, true);
    }
    FuzzArchiveHost host("/bundle");
    QxXmlNode models = root->select("/qxconfig/resources/models");
    while (models.hasNext()) {
        models.next();
        host.getModelManager()->load(models, "config");
    }

    QxArchiveManager& manager = host.getArchiveManager();
    for (int index = 0; index < config.getNumberOfDatasets(); ++index) {
        config.setSelectedDataset(index);
        const QxConfigDataset& dataset = config.getSelectedDataset();
        QxXmlNode states = dataset.mNode.select("./stateset/state");
        if (states.hasNext()) {
            QxRefPtr<QxStateSet> stateSet(new QxStateSet());
            QxRenderingTechniqueLibrary().readStates(stateSet.get(), states);
        }
        for (const QxLayerDescription& description : dataset.mLayers)
            manager.getLayerRegistry()->createLayer(description, &manager);
        manager.getLayerRegistry()->clear();
    }
    return 0;
}
