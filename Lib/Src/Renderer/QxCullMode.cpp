#include "Renderer/QxCullMode.h"

#include "scene/QxIntContext.h"
#include "scene/QxSpatial.h"

int qxGetCullMode(const QxSpatial& spatial, const QxSpatialTag& cullTag)
{
    // Only an integer context carries a mode; anything else attached under the tag counts as none.
    const QxSpatialContext* context = spatial.getContext(cullTag);
    const QxIntContext* mode = context ? context->asIntContext() : nullptr;
    return mode ? mode->getValue() : eCullUpdateOnly;
}
