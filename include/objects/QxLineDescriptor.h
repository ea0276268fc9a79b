#pragma once

#include "foundation/QxColor.h"
#include "foundation/QxPosition.h"
#include "objects/QxGeometryDescriptor.h"

#include <limits>
#include <string>
#include <vector>

namespace QxEngine {
class QxITexture;
}

namespace Qx3DModule {

// What the application fills to draw a line (a route, a track, a link between places) and hands to the
// instance factory, which builds a QxLine from it. A value object: the factory only reads it and the line
// keeps a copy of its own, so changing the descriptor afterwards changes nothing on the map.
class QxLineDescriptor : public QxGeometryDescriptor
{
public:
    enum LineType
    {
        // A flat line strip of one width and one colour.
        eLineStrip = 0,
        // A strip of triangles of the given widths in scene units, with round caps, colours and a texture.
        eRibbon = 1
    };

    // No positions, colours or widths, no texture repeating every unit, still; a ribbon following the
    // positions' own altitudes, corners rounded as far as they go, no caps, no ID, sampled every unit.
    static QxEngine::QxRefPtr<QxLineDescriptor> create();
    ~QxLineDescriptor() override;

    // Both make a new descriptor with every field copied (the texture shared); the count starts anew.
    QxEngine::QxRefPtr<QxLineDescriptor> copy() const;
    QxEngine::QxRefPtr<QxLineDescriptor> clone() const;
    // Assigns every field; the target keeps its own count.
    QxLineDescriptor& operator=(const QxLineDescriptor&) = default;

    // The path in order; each position in its own system.
    std::vector<QxEngine::QxPosition> mPositions;
    // One colour for the whole line, or one per position.
    std::vector<QxEngine::QxColor> mColors;
    // One width for the whole line, or one per position; scene units.
    std::vector<double> mWidths;
    // Drawn along a ribbon, repeating every mTextureLength units of its length.
    QxEngine::QxRefPtr<QxEngine::QxITexture> mTexture;
    float mTextureLength = 1.0f;
    // Repeats of the texture per mTextureLength seconds that scroll along the line (negative: backwards).
    float mTextureAnimationSpeed = 0.0f;
    int mLineType = eRibbon;
    // 0: each position's altitude is taken above the ground under it.
    int mAbsoluteAltitude = 1;
    // How far before and after a corner a ribbon starts rounding it.
    double mCornerRadius = std::numeric_limits<double>::infinity();
    bool mHasCaps = false;
    std::string mID;
    // The distance between two samples of a ribbon along its path. Only positive steps make a ribbon; a step
    // too small for QxLineBuilder's sample bound is widened to it.
    float mSamplingStep = 1.0f;

protected:
    QxLineDescriptor();
    QxLineDescriptor(const QxLineDescriptor&) = default;
};

} // namespace Qx3DModule
