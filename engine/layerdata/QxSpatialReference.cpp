/*
 * Turns the text form of a drawable's reference into the four values that links are sorted and
 * looked up by.
 */
#include "layerdata/QxSpatialReference.h"

#include "foundation/QxStringToolbox.h"
#include "scene/QxSpatialTagMap.h"

#include <vector>

QxSpatialReference QxSpatialReference::parse(const std::string& text, QxSpatialTagMap& tagMap)
{
    QxSpatialReference reference;
    const std::vector<std::string> pieces = QxStringToolbox::split(text, "/");
    if (pieces.empty())
        return reference;
    reference.mTag = tagMap.getOrCreateTag("layer::" + pieces[0]);
    int32_t* numbers[] = {&reference.mPartId, &reference.mIndex, &reference.mExtra};
    // "a/12/3" sets part 12 and index 3 and leaves mExtra at -1; a fifth piece is ignored.
    for (size_t i = 1; i < pieces.size() && i <= 3; ++i)
        *numbers[i - 1] = QxStringToolbox::toInt(pieces[i]);
    return reference;
}
