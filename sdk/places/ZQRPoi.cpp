/*
 * Copies a POI's outline point by point, noting where each ring starts, and closes a last open
 * ring.
 */
#include "sdk/places/ZQRPoi.h"

std::vector<QxEngine::QxPosition> ZQRPoi::getBoundingRings() const
{
    std::vector<QxEngine::QxPosition> rings;
    size_t ringStart = 0;
    for (const QxEngine::QxPosition& point : mDescriptor.mBoundingPositions) {
        rings.push_back(point);
        // Taken after the push, which may reallocate and leave an earlier reference dangling.
        const QxEngine::QxPosition& first = rings[ringStart];
        if (rings.size() - ringStart >= 3 && point.mXOrLongitude == first.mXOrLongitude &&
            point.mYOrLatitude == first.mYOrLatitude)
            ringStart = rings.size();
    }
    // Points A B C become A B C A; two leftover points stay in the result unclosed.
    if (rings.size() - ringStart >= 3)
        rings.push_back(QxEngine::QxPosition(rings[ringStart]));
    return rings;
}
