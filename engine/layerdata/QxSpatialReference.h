#pragma once

#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <string>
#include <tuple>

class QxSpatialTagMap;

// Names one drawable of a layer's loaded content as text "<layer>/<part>/<index>/<extra>": the tag of
// "layer::" + layer, the part (tile) id, the index of the drawable's first element within the part's load,
// and a fourth value. The same values as the spatial-reference context the layers attach to drawables
// (whose fourth value is -1). Ordered by the four values.
struct QxSpatialReference
{
    QxSpatialTag mTag;
    int32_t mPartId = -1;
    int32_t mIndex = -1;
    int32_t mExtra = -1;

    // Pieces are split at "/" (empty pieces are skipped); a missing number is -1. The layer's tag is
    // created in the map when new.
    static QxSpatialReference parse(const std::string& text, QxSpatialTagMap& tagMap);

    friend bool operator<(const QxSpatialReference& a, const QxSpatialReference& b)
    {
        return std::make_tuple(a.mTag.getValue(), a.mPartId, a.mIndex, a.mExtra) <
               std::make_tuple(b.mTag.getValue(), b.mPartId, b.mIndex, b.mExtra);
    }
    friend bool operator==(const QxSpatialReference& a, const QxSpatialReference& b)
    {
        return a.mTag == b.mTag && a.mPartId == b.mPartId && a.mIndex == b.mIndex && a.mExtra == b.mExtra;
    }
};
