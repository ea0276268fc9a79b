// Technique XML as a bundle may carry it in its shader folder: techniques, passes and their states,
// programs, constants and samplers, includes of other technique files and shader files (every file the
// document names reads as the same input; built-in shaders as the engine has them), then instances of every
// technique and a reload of the file over the techniques read.
#include "FuzzResourceAccess.h"

#include "application/loading/QxConfig.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "shadervalues/QxShaderConstantTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResourceAccess access(data, size);
    QxConfig config;
    qxResolveResourcePath(config, "/bundle/qx_config.xml");
    QxShaderConstantTable constants;
    QxRenderingTechniqueLibrary library;
    library.loadFile("/bundle/shaders/techniques.xml", &access, &config, &constants);
    for (int index = 0; index < library.getNbTechniques(); ++index) {
        const QxRenderingTechnique* technique = library.getTechnique(index);
        QxRefPtr<QxRenderingTechniqueInstance> instance(library.createInstance(technique->getName()));
    }
    library.reloadTechniques(&access, &config, &constants);
    return 0;
}
