/*
 * Saves and restores a quadtree layout as a fixed sequence of values after those of its parent
 * class. Reading takes the values in the order they were written, so a change to one method needs
 * the same change in the other. A failed read returns false at once and leaves the values already
 * set in the layout.
 */
#include "tiles/QxQuadtreeLayoutSerializer.h"

#include "layerdata/QxSpatialLayoutSerializer.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxParentProperties.h"
#include "tiles/QxQuadtreeLayout.h"

#include <cmath>

void QxQuadtreeLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    auto* layout = static_cast<QxQuadtreeLayout*>(object);
    qxWriteFlattenedParent<QxSpatialLayoutSerializer>(*this, object, context);
    addValue("startDepth", static_cast<int32_t>(layout->getStartDepth()));
    addValue("endDepth", static_cast<int32_t>(layout->getEndDepth()));
    addValue("rootSize", layout->getRootSize());
    addValue("distanceCoeff", layout->getDistanceCoeff());
    addValue("centeredTiles", layout->getCenteredTiles());
    addValue("cumulativeLods", layout->getCumulativeLods());
    addValue("projectionDescriptor", layout->getProjectionDescriptor());
}

bool QxQuadtreeLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* layout = static_cast<QxQuadtreeLayout*>(object);
    if (!qxReadFlattenedParent<QxSpatialLayoutSerializer>(object, context))
        return false;

    int32_t startDepth = 0;
    // The sign is checked before the cast, which would turn -1 into a huge unsigned depth.
    if (!context.readValue(startDepth) || startDepth < 0)
        return false;
    layout->setStartDepth(static_cast<unsigned>(startDepth));
    int32_t endDepth = 0;
    // setEndDepth() applies the upper limit itself, and its refusal fails the read.
    if (!context.readValue(endDepth) || endDepth < 0 || !layout->setEndDepth(static_cast<unsigned>(endDepth)))
        return false;
    float rootSize = 0.0f;
    // Tile sizes scale with this value and computeTilePriority() divides by its square, so zero,
    // infinity and NaN are refused.
    if (!context.readValue(rootSize) || !std::isfinite(rootSize) || !(rootSize > 0.0f))
        return false;
    layout->setRootSize(rootSize);
    float distanceCoeff = 0.0f;
    if (!context.readValue(distanceCoeff))
        return false;
    layout->setDistanceCoeff(distanceCoeff);
    bool centeredTiles = false;
    if (!context.readValue(centeredTiles))
        return false;
    layout->setCenteredTiles(centeredTiles);
    bool cumulativeLods = false;
    if (!context.readValue(cumulativeLods))
        return false;
    layout->setCumulativeLods(cumulativeLods);
    std::string projectionDescriptor;
    if (!context.readValue(projectionDescriptor))
        return false;
    layout->setProjectionDescriptor(projectionDescriptor);
    return true;
}
