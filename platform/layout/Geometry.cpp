/*
 * Builds rotations and inverts affine transforms, with the fields in the order a, b, c, d, tx, ty.
 */
#include "platform/layout/Geometry.h"

#include <cmath>

namespace platform {

AffineTransform AffineTransform::rotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0.0, 0.0};
}

AffineTransform AffineTransform::inverted() const
{
    // A scale of 2 by 4 gives 8 and inverts to 0.5 by 0.25; 0 means the plane is flattened, with
    // no way back.
    const double determinant = a * d - b * c;
    if (determinant == 0.0 || !std::isfinite(determinant))
        return {};
    return {d / determinant,
            -b / determinant,
            -c / determinant,
            a / determinant,
            (c * ty - d * tx) / determinant,
            (b * tx - a * ty) / determinant};
}

} // namespace platform
