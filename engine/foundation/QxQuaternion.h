#pragma once

#include "foundation/QxVector.h"

#include <cmath>

// (x, y, z, w) with w the scalar part; the identity is (0, 0, 0, 1).
template <class T> class QxQuaternion
{
public:
    QxQuaternion() = default;
    QxQuaternion(T x, T y, T z, T w)
        : mX(x), mY(y), mZ(z), mW(w)
    {
    }

    T x() const { return mX; }
    T y() const { return mY; }
    T z() const { return mZ; }
    T w() const { return mW; }
    T& x() { return mX; }
    T& y() { return mY; }
    T& z() { return mZ; }
    T& w() { return mW; }
    T operator[](int i) const { return i == 0 ? mX : i == 1 ? mY : i == 2 ? mZ : mW; }

    bool isIdentity() const { return mX == T(0) && mY == T(0) && mZ == T(0) && mW == T(1); }

    // Hamilton's product: the right operand is applied first when rotating.
    friend QxQuaternion operator*(const QxQuaternion& a, const QxQuaternion& b)
    {
        return QxQuaternion(a.mW * b.mX + a.mX * b.mW + a.mY * b.mZ - a.mZ * b.mY,
                            a.mW * b.mY - a.mX * b.mZ + a.mY * b.mW + a.mZ * b.mX,
                            a.mW * b.mZ + a.mX * b.mY - a.mY * b.mX + a.mZ * b.mW,
                            a.mW * b.mW - a.mX * b.mX - a.mY * b.mY - a.mZ * b.mZ);
    }
    friend bool operator==(const QxQuaternion& a, const QxQuaternion& b)
    {
        return a.mX == b.mX && a.mY == b.mY && a.mZ == b.mZ && a.mW == b.mW;
    }

    T length() const { return std::sqrt(mX * mX + mY * mY + mZ * mZ + mW * mW); }
    QxQuaternion conjugate() const { return QxQuaternion(-mX, -mY, -mZ, mW); }

    // Rotation of `angle` radians about a unit axis.
    static QxQuaternion fromAxisAngle(const QxVector<3, T>& axis, T angle)
    {
        T s = std::sin(angle / T(2));
        return QxQuaternion(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle / T(2)));
    }

    // Quaternion of a 3x3 rotation given by its elements m[r][c] (row r, column c). Not normalised.
    static QxQuaternion fromRotation(const T m[3][3])
    {
        T trace = m[0][0] + m[1][1] + m[2][2];
        if (trace > T(0)) {
            T s = std::sqrt(trace + T(1));
            T h = T(0.5) / s;
            return QxQuaternion((m[2][1] - m[1][2]) * h, (m[0][2] - m[2][0]) * h, (m[1][0] - m[0][1]) * h, s / T(2));
        }
        int i = 0;
        if (m[1][1] > m[0][0])
            i = 1;
        if (m[2][2] > m[i][i])
            i = 2;
        int j = (i + 1) % 3;
        int k = (i + 2) % 3;
        T s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + T(1));
        T q[3];
        q[i] = s / T(2);
        T h = T(0.5) / s;
        q[j] = (m[j][i] + m[i][j]) * h;
        q[k] = (m[k][i] + m[i][k]) * h;
        return QxQuaternion(q[0], q[1], q[2], (m[k][j] - m[j][k]) * h);
    }

    // Inverse of QxMatrix's quaternion constructor: the quaternion of the rotation part of a 4x4 matrix
    // (any type indexable by storage index). That constructor writes the axis images transposed, so the
    // storage read row-major is the rotation matrix fromRotation expects.
    template <class M> static QxQuaternion fromMatrix(const M& m)
    {
        T r[3][3];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                r[row][col] = m[4 * row + col];
        return fromRotation(r);
    }

private:
    T mX = T(0);
    T mY = T(0);
    T mZ = T(0);
    T mW = T(1);
};

using QxQuatf = QxQuaternion<float>;
