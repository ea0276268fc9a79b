#include "maths/QxGeometryHelpers.h"

#include <cmath>

QxMatrix<4, 4, float> qxMakeHeadingMatrix(const float direction[2])
{
    const float dx = direction[0];
    const float dy = direction[1];
    QxMatrix<4, 4, float> m;
    m[0] = dy;
    m[1] = -dx;
    m[4] = dx;
    m[5] = dy;
    return m;
}

bool qxIntersectPlanes(const float planeA[4], const float planeB[4], QxVector<3, float>& point,
                       QxVector<3, float>& direction)
{
    const QxVector<3, float> normalA(planeA[0], planeA[1], planeA[2]);
    const QxVector<3, float> normalB(planeB[0], planeB[1], planeB[2]);
    const QxVector<3, float> n = normalA.cross(normalB);
    const float length = n.length();
    if (length < 1e-6f) {
        point = QxVector<3, float>();
        direction = QxVector<3, float>();
        return false;
    }

    const float aA = planeA[0], bA = planeA[1], cA = planeA[2], dA = planeA[3];
    const float aB = planeB[0], bB = planeB[1], cB = planeB[2], dB = planeB[3];
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    // The component of n along which the line runs most is the determinant of the 2x2 system left when
    // that coordinate is zero, so it is the best-conditioned choice.
    if (az > ax && az > ay)
        point = QxVector<3, float>((bA * dB - bB * dA) / n[2], (aB * dA - aA * dB) / n[2], 0.0f);
    else if (ay > ax)
        point = QxVector<3, float>((dA * cB - cA * dB) / n[1], 0.0f, (aA * dB - aB * dA) / n[1]);
    else
        point = QxVector<3, float>(0.0f, (cA * dB - dA * cB) / n[0], (bB * dA - bA * dB) / n[0]);
    direction = n / length;
    return true;
}
