#include "scene/QxCullMode.h"

#include "scene/QxIntContext.h"
#include "scene/QxSpatial.h"

int qxGetCullMode(const QxSpatial& spatial, const QxSpatialTag& cullTag)
{
    return qxGetCullMode(spatial, cullTag, eCullUpdateOnly);
}

int qxGetCullMode(const QxSpatial& spatial, const QxSpatialTag& cullTag, int noMode)
{
    // Only an integer context carries a mode; anything else attached under the tag counts as none.
    const QxSpatialContext* context = spatial.getContext(cullTag);
    const QxIntContext* mode = context ? context->asIntContext() : nullptr;
    return mode ? mode->getValue() : noMode;
}
