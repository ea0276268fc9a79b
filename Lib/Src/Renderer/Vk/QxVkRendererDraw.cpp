// The draw of one geometry.
#include "Renderer/Vk/QxVkRenderer.h"

void QxVkRenderer::drawGeometry(const QxGeometry*)
{
    // Pipelines come with the state sets; until then nothing can be drawn.
    warnOnce("no pipelines", "draws are refused: this build makes no Vulkan pipelines");
}
