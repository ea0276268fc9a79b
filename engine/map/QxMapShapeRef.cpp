/*
 * Reads a shape's text in two steps: the spatial reference parser takes the layer, part and
 * element, then the text is split here for the vertex range.
 */
#include "map/QxMapShapeRef.h"

#include "foundation/QxStringToolbox.h"
#include "layerdata/QxSpatialReference.h"

#include <vector>

QxMapShapeRef QxMapShapeRef::parse(const std::string& text, QxSpatialTagMap& tagMap)
{
    const QxSpatialReference reference = QxSpatialReference::parse(text, tagMap);
    QxMapShapeRef shape;
    shape.mLayerTag = reference.mTag;
    shape.mPart = uint32_t(reference.mPartId);
    shape.mElement = uint32_t(reference.mIndex);
    const std::vector<std::string> pieces = QxStringToolbox::split(text, "/");
    if (pieces.size() < 4)
        return shape;
    const std::vector<std::string> range = QxStringToolbox::split(pieces[3], "-");
    if (range.size() != 2)
        return shape;
    // "walls/2/5/10-19" arrives here with "10" and "19", giving vertices 10 to 19 of element 5 in
    // part 2.
    shape.mFirstVertex = QxStringToolbox::toInt(range[0]);
    shape.mLastVertex = QxStringToolbox::toInt(range[1]);
    return shape;
}
