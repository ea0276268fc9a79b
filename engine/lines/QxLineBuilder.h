#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {
class QxHandleHost;
}

namespace Qx3DModule {
class QxLine;
class QxLineDescriptor;
} // namespace Qx3DModule

// Builds a line from its descriptor (the instance factory's line instantiation): the positions are taken
// into the scene, drawn as a line strip (type 0) or a ribbon (type 1), and wrapped in the line's node tree:
// "lineNode" (the descriptor's scale, the "query" context naming the line and its ID, an alpha node fading
// the line with its height above or below the camera) over "lineVisual" (the drawable, with the
// descriptor's z-index).
//
// Positions: repeats of the last kept position are dropped; the rest are converted into the first
// position's system when that is a metric system that is not geo-referenced, else into the scene's. Lines
// whose altitudes are relative to the ground add the height of the ground under each point, found in the
// ground layers of the archive manager's layer registry (none: altitudes unchanged) with the world bounds
// the last frame left.
//
// Ribbons: the points become a QxLinePath sampled every mSamplingStep units (at least two samples, the last
// at the path's end), of which only the samples where the path bends or the width or colour changes
// measurably make a pair of vertices across the path; round caps add eight pairs at each end.
//
// Main thread only.
class QxLineBuilder
{
public:
    // The most samples a ribbon takes along its path: a step that would need more (a tiny step on a long
    // line) is widened to length / mscMaxSamples, which bounds the time and memory a line can cost.
    static constexpr int mscMaxSamples = 1000000;

    // A new line in no layer; null when it cannot be built, leaving nothing behind: fewer than two
    // positions, a type other than 0 or 1, no viewer or position toolbox, no technique to draw with, and
    // for ribbons fewer than two distinct positions, a path shorter than 1e-6 (or not finite) or a
    // sampling step that is not positive.
    static QxEngine::QxRefPtr<Qx3DModule::QxLine> build(const Qx3DModule::QxLineDescriptor& descriptor,
                                                        QxEngine::QxHandleHost* engine);

    // The number of samples a ribbon of that length takes with that step: 0 for a step that is not positive
    // (NaN included) or a length that is not finite, 2 for a length below two steps, else length / step
    // rounded down, at most mscMaxSamples.
    static int countSamples(float length, float step);
};
