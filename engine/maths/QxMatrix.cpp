/*
 * Inverts a column-major 4 x 4 affine matrix: the upper 3 x 3 block through its cofactors and
 * determinant, then the translation through that inverse. A singular or nearly singular block
 * gives a matrix filled with NaN instead.
 */
#include "foundation/QxMatrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>

void qxAffineInverse(const float* matrix, float* inverse)
{
    const float* m = matrix;
    float* r = inverse;
    // The six determinant terms are summed by sign so that cancellation can be measured.
    double pos = 0.0, neg = 0.0, term;
    term = double(m[0]) * m[5] * m[10];
    (term >= 0 ? pos : neg) += term;
    term = double(m[4]) * m[9] * m[2];
    (term >= 0 ? pos : neg) += term;
    term = double(m[8]) * m[1] * m[6];
    (term >= 0 ? pos : neg) += term;
    term = -double(m[8]) * m[5] * m[2];
    (term >= 0 ? pos : neg) += term;
    term = -double(m[4]) * m[1] * m[10];
    (term >= 0 ? pos : neg) += term;
    term = -double(m[0]) * m[9] * m[6];
    (term >= 0 ? pos : neg) += term;
    double det = pos + neg;

    // pos - neg is the sum of the terms' magnitudes, so the quotient measures cancellation, not
    // size: a uniform scale of 0.001 has determinant 1e-9 but quotient 1 and is inverted.
    if (det == 0.0 || std::fabs(det / (pos - neg)) < 1e-15) {
        const uint32_t nanBits = 0x7FA00000u;
        float nan;
        std::memcpy(&nan, &nanBits, sizeof nan);
        for (int i = 0; i < 16; ++i)
            r[i] = nan;
        return;
    }
    double inv = 1.0 / det;
    // The input is still read after this write, so the two arrays must not overlap.
    r[0] = float((double(m[5]) * m[10] - double(m[9]) * m[6]) * inv);
    r[1] = float(-(double(m[1]) * m[10] - double(m[9]) * m[2]) * inv);
    r[2] = float((double(m[1]) * m[6] - double(m[5]) * m[2]) * inv);
    r[4] = float(-(double(m[4]) * m[10] - double(m[8]) * m[6]) * inv);
    r[5] = float((double(m[0]) * m[10] - double(m[8]) * m[2]) * inv);
    r[6] = float(-(double(m[0]) * m[6] - double(m[4]) * m[2]) * inv);
    r[8] = float((double(m[4]) * m[9] - double(m[8]) * m[5]) * inv);
    r[9] = float(-(double(m[0]) * m[9] - double(m[8]) * m[1]) * inv);
    r[10] = float((double(m[0]) * m[5] - double(m[4]) * m[1]) * inv);
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    // Scale 2 with x translation 6 gives r[0] = 0.5 and r[12] = -3.
    for (int i = 0; i < 3; ++i)
        r[12 + i] = -(m[12] * r[i] + m[13] * r[4 + i] + m[14] * r[8 + i]);
}
