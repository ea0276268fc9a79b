#pragma once

#include "foundation/QxVector.h"

#include <algorithm>
#include <cmath>

template <int R, int C, class T> class QxMatrix;

// (x, y, z, w) with w the scalar part; the identity is (0, 0, 0, 1).
template <class T> class QxQuaternion
{
public:
    QxQuaternion() = default;
    QxQuaternion(T x, T y, T z, T w) : mX(x), mY(y), mZ(z), mW(w) {}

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

    // Euler angles (radians) of a unit quaternion for an axis order, angle 0 about the order's first axis:
    // 0 xyz, 1 xzy, 2 yxz, 3 yzx, 4 zxy, 5 zyx. The camera uses order 4: heading about z, pitch about x,
    // roll about y, so that Qy(a2) * Qx(a1) * Qz(a0) has the angles (a0, a1, a2). Angle 0 is wrapped into
    // [0, 2 pi); angle 1 lies in [-pi/2, pi/2]. Near gimbal lock angle 2 is 0 and angle 0 carries the
    // whole turn. An order above 5 counts as 5.
    QxVector<3, T> toEulerAngles(unsigned order) const
    {
        static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        static const int signs[6] = {-1, 1, 1, -1, -1, 1};
        if (order > 5)
            order = 5;
        const T q[3] = {mX, mY, mZ};
        const T a = q[axes[order][0]], b = q[axes[order][1]], c = q[axes[order][2]], w = mW;
        const T e = T(signs[order]);
        const T t0 = T(2) * (w * c - e * a * b);
        const T t1 = T(1) - T(2) * (b * b + c * c);
        double s = 2.0 * (static_cast<double>(e * a * c) + static_cast<double>(w * b));
        s = s < -1.0 ? -1.0 : s > 1.0 ? 1.0 : s;
        QxVector<3, T> angles;
        angles[1] = static_cast<T>(std::asin(s));
        if (std::fabs(t0) < T(0.001) && std::fabs(t1) < T(0.001)) {
            angles[2] = T(0);
            angles[0] = T(2) * std::atan2(a, w);
        } else {
            angles[2] = std::atan2(t0, t1);
            angles[0] = std::atan2(T(2) * (w * a - e * b * c), T(1) - T(2) * (a * a + b * b));
        }
        const T turn = T(6.2831855);
        while (angles[0] < T(0))
            angles[0] += turn;
        while (angles[0] >= turn)
            angles[0] -= turn;
        return angles;
    }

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
            return QxQuaternion((m[2][1] - m[1][2]) * h, (m[0][2] - m[2][0]) * h, (m[1][0] - m[0][1]) * h,
                                s / T(2));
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

    // Quaternion of a 3x3 rotation whose nine floats, read in storage order, are e(0,0), e(0,1), ... e(2,2):
    // the 3x3 counterpart of the 4x4 form below. Not normalised.
    static QxQuaternion fromMatrix(const QxMatrix<3, 3, T>& m)
    {
        T r[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = m[3 * i + j];
        return fromRotation(r);
    }

    // The rotation whose matrix (QxMatrix's quaternion constructor) has the columns side = up x direction,
    // up' = direction x side and direction, each normalised: it carries z onto the direction and y onto the
    // part of `up` across it, so that conjugate() * (0, 1, 0, 0) * q gives up' back. An up along the
    // direction (or a zero one) leaves the side undefined: any axis across the direction is taken instead,
    // so that the result is always a unit rotation. A zero direction gives the identity.
    static QxQuaternion lookRotation(const QxVector<3, T>& direction, const QxVector<3, T>& up)
    {
        const T length = direction.length();
        if (!(length > T(0)))
            return QxQuaternion();
        const QxVector<3, T> forward = direction / length;
        QxVector<3, T> side = up.cross(forward);
        const T tiny = T(1e-12);
        if (!(side.lengthSquared() > tiny)) {
            // The world axis least aligned with the direction stands in for the up.
            const T ax = std::fabs(forward[0]), ay = std::fabs(forward[1]), az = std::fabs(forward[2]);
            const int axis = ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2;
            QxVector<3, T> other;
            other[axis] = T(1);
            side = other.cross(forward);
        }
        side.normalize();
        const QxVector<3, T> top = forward.cross(side);
        // fromRotation reads m[row][col]; the columns are the images of x, y and z. Its result is the
        // standard quaternion of that matrix, whose QxMatrix is the transpose: the conjugate is wanted.
        const T m[3][3] = {
            {side[0], top[0], forward[0]}, {side[1], top[1], forward[1]}, {side[2], top[2], forward[2]}};
        const QxQuaternion q = fromRotation(m);
        const T scale = T(1) / q.length();
        return QxQuaternion(-q.mX * scale, -q.mY * scale, -q.mZ * scale, q.mW * scale);
    }

    // The vector part of conjugate() * (v, 0) * this: v carried by this quaternion's matrix (QxMatrix's
    // quaternion constructor), for a unit quaternion.
    QxVector<3, T> transformVector(const QxVector<3, T>& v) const
    {
        const QxQuaternion r = conjugate() * QxQuaternion(v[0], v[1], v[2], T(0)) * *this;
        return QxVector<3, T>(r.mX, r.mY, r.mZ);
    }

    // Spherical interpolation from this quaternion (t = 0) to q2 (t = 1) along the shorter arc, normalised;
    // t is clamped to 0..1. Equal quaternions give this one unchanged.
    QxQuaternion slerp(T t, const QxQuaternion& q2) const
    {
        t = std::max(T(0), std::min(T(1), t));
        const T d = mX * q2.mX + mY * q2.mY + mZ * q2.mZ + mW * q2.mW;
        if (d < T(0))
            return slerp(t, QxQuaternion(-q2.mX, -q2.mY, -q2.mZ, -q2.mW));
        const T angle = std::acos(std::min(d, T(1)));
        if (angle == T(0))
            return *this;
        const T a = std::sin((T(1) - t) * angle) / std::sin(angle);
        const T b = std::sin(t * angle) / std::sin(angle);
        QxQuaternion r(a * mX + b * q2.mX, a * mY + b * q2.mY, a * mZ + b * q2.mZ, a * mW + b * q2.mW);
        const T scale = T(1) / r.length();
        return QxQuaternion(r.mX * scale, r.mY * scale, r.mZ * scale, r.mW * scale);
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
