/*
 * Provides the fixed-size vector arithmetic that the quaternion code builds on. The compound
 * operators work in place, and the binary ones take their left operand by value, modify that copy
 * and return it. Lengths and normalisation rest on the dot product. Members that need a certain N
 * carry a requires clause, so calling them on another size fails to compile instead of reaching
 * past the array.
 */
#pragma once

#include <cmath>
#include <cstddef>

// N components of T in x, y, z, w order. Plain value type: no invariants, component-wise arithmetic.
template <int N, class T> class QxVector
{
public:
    // Zeroing matters to callers: QxQuaternion::lookRotation sets one component of a fresh vector
    // and relies on the others being 0.
    QxVector()
    {
        for (int i = 0; i < N; ++i)
            mData[i] = T(0);
    }
    QxVector(T x, T y) requires(N == 2) : mData{x, y} {}
    QxVector(T x, T y, T z) requires(N == 3) : mData{x, y, z} {}
    QxVector(T x, T y, T z, T w) requires(N == 4) : mData{x, y, z, w} {}
    // The pointer must give at least N readable values; they are copied, so it need not outlive
    // the call.
    explicit QxVector(const T* values)
    {
        for (int i = 0; i < N; ++i)
            mData[i] = values[i];
    }

    static QxVector filled(T value)
    {
        QxVector v;
        for (int i = 0; i < N; ++i)
            v.mData[i] = value;
        return v;
    }

    // The index is not checked: it must lie in 0..N-1.
    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    T* data() { return mData; }
    const T* data() const { return mData; }

    T& x() { return mData[0]; }
    T& y() { return mData[1]; }
    T& z() requires(N >= 3) { return mData[2]; }
    T& w() requires(N >= 4) { return mData[3]; }
    T x() const { return mData[0]; }
    T y() const { return mData[1]; }
    T z() const requires(N >= 3) { return mData[2]; }
    T w() const requires(N >= 4) { return mData[3]; }

    QxVector& operator+=(const QxVector& o)
    {
        for (int i = 0; i < N; ++i)
            mData[i] += o.mData[i];
        return *this;
    }
    QxVector& operator-=(const QxVector& o)
    {
        for (int i = 0; i < N; ++i)
            mData[i] -= o.mData[i];
        return *this;
    }
    // The factor is taken by value, so scaling a vector by one of its own components uses the
    // original value throughout.
    QxVector& operator*=(T s)
    {
        for (int i = 0; i < N; ++i)
            mData[i] *= s;
        return *this;
    }
    QxVector& operator/=(T s)
    {
        for (int i = 0; i < N; ++i)
            mData[i] /= s;
        return *this;
    }
    friend QxVector operator+(QxVector a, const QxVector& b) { return a += b; }
    friend QxVector operator-(QxVector a, const QxVector& b) { return a -= b; }
    friend QxVector operator*(QxVector a, T s) { return a *= s; }
    friend QxVector operator*(T s, QxVector a) { return a *= s; }
    friend QxVector operator/(QxVector a, T s) { return a /= s; }
    friend QxVector operator-(QxVector a)
    {
        for (int i = 0; i < N; ++i)
            a.mData[i] = -a.mData[i];
        return a;
    }
    // Exact component-wise comparison.
    friend bool operator==(const QxVector& a, const QxVector& b)
    {
        // A NaN component makes vectors unequal, even a vector and itself, while 0 and -0 compare
        // equal.
        for (int i = 0; i < N; ++i)
            if (!(a.mData[i] == b.mData[i]))
                return false;
        return true;
    }

    T dot(const QxVector& o) const
    {
        T sum = T(0);
        for (int i = 0; i < N; ++i)
            sum += mData[i] * o.mData[i];
        return sum;
    }
    T lengthSquared() const { return dot(*this); }
    T length() const { return std::sqrt(lengthSquared()); }
    // Divides by the length, with no guard against a zero length.
    QxVector& normalize() { return *this /= length(); }
    QxVector normalized() const
    {
        QxVector v = *this;
        return v.normalize();
    }
    // Order matters: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping the operands negates
    // it. Parallel or zero operands give a zero-length result, which must not be normalised;
    // lookRotation tests for that first.
    QxVector cross(const QxVector& o) const requires(N == 3)
    {
        return QxVector(mData[1] * o.mData[2] - mData[2] * o.mData[1],
                        mData[2] * o.mData[0] - mData[0] * o.mData[2],
                        mData[0] * o.mData[1] - mData[1] * o.mData[0]);
    }

private:
    T mData[N];
};

using QxVec2f = QxVector<2, float>;
using QxVec3f = QxVector<3, float>;
using QxVec4f = QxVector<4, float>;
