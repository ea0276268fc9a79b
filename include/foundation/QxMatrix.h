#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// What QxMatrix<4, 4, float>::inverse computes, on column-major arrays of 16 floats that do not overlap. A
// function rather than a specialisation of the member: clang rejects an explicit specialisation of a
// constrained member.
void qxAffineInverse(const float* matrix, float* inverse);

// R x C matrix stored column after column: element [R*c + r] is row r, column c. For 4x4 matrices the
// elements 0-2, 4-6 and 8-10 are the images of the x, y and z axes and 12-14 the translation; points are
// column vectors multiplied on the right. A new matrix is the identity.
template <int R, int C, class T> class QxMatrix
{
public:
    QxMatrix() { makeIdentity(); }
    explicit QxMatrix(const T* values)
    {
        for (int i = 0; i < R * C; ++i)
            mData[i] = values[i];
    }
    // Rotation matrix of a unit quaternion (4x4 and 3x3 forms).
    explicit QxMatrix(const QxQuaternion<T>& q) requires(R == C && (R == 3 || R == 4))
    {
        makeIdentity();
        T x = q.x(), y = q.y(), z = q.z(), w = q.w();
        (*this)(0, 0) = T(1) - T(2) * (y * y + z * z);
        (*this)(1, 0) = T(2) * (x * y - w * z);
        (*this)(2, 0) = T(2) * (x * z + w * y);
        (*this)(0, 1) = T(2) * (x * y + w * z);
        (*this)(1, 1) = T(1) - T(2) * (x * x + z * z);
        (*this)(2, 1) = T(2) * (y * z - w * x);
        (*this)(0, 2) = T(2) * (x * z - w * y);
        (*this)(1, 2) = T(2) * (y * z + w * x);
        (*this)(2, 2) = T(1) - T(2) * (x * x + y * y);
    }

    void makeIdentity()
    {
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < R; ++r)
                mData[R * c + r] = r == c ? T(1) : T(0);
    }
    bool isIdentity() const { return *this == QxMatrix(); }

    T& operator[](int i) { return mData[i]; }
    const T& operator[](int i) const { return mData[i]; }
    T& operator()(int row, int col) { return mData[R * col + row]; }
    const T& operator()(int row, int col) const { return mData[R * col + row]; }
    T* data() { return mData; }
    const T* data() const { return mData; }

    // Exact element-wise comparison.
    friend bool operator==(const QxMatrix& a, const QxMatrix& b)
    {
        for (int i = 0; i < R * C; ++i)
            if (!(a.mData[i] == b.mData[i]))
                return false;
        return true;
    }

    // Matrix product: the right operand is applied first.
    template <int K> friend QxMatrix<R, K, T> operator*(const QxMatrix& a, const QxMatrix<C, K, T>& b)
    {
        QxMatrix<R, K, T> result;
        for (int c = 0; c < K; ++c)
            for (int r = 0; r < R; ++r) {
                T sum = T(0);
                for (int k = 0; k < C; ++k)
                    sum += a(r, k) * b(k, c);
                result(r, c) = sum;
            }
        return result;
    }

    QxVector<R, T> operator*(const QxVector<C, T>& v) const
    {
        QxVector<R, T> result;
        for (int r = 0; r < R; ++r) {
            T sum = T(0);
            for (int k = 0; k < C; ++k)
                sum += (*this)(r, k) * v[k];
            result[r] = sum;
        }
        return result;
    }

    QxMatrix<C, R, T> transposed() const
    {
        QxMatrix<C, R, T> result;
        for (int c = 0; c < C; ++c)
            for (int r = 0; r < R; ++r)
                result(c, r) = (*this)(r, c);
        return result;
    }

    // Affine inverse of a 4x4 matrix whose last row is (0, 0, 0, 1). A singular matrix gives sixteen NaNs.
    // Float matrices only.
    QxMatrix inverse() const requires(R == 4 && C == 4)
    {
        QxMatrix result;
        qxAffineInverse(mData, result.mData);
        return result;
    }

    static QxMatrix translation(T x, T y, T z) requires(R == 4 && C == 4)
    {
        QxMatrix m;
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }
    static QxMatrix scale(T x, T y, T z) requires(R == 4 && C == 4)
    {
        QxMatrix m;
        m[0] = x;
        m[5] = y;
        m[10] = z;
        return m;
    }

    // The view rotation that looks from `eye` towards `target`: rows s = f x u, v = s x f and -f, with
    // f = normalize(eye - target) and u = normalize(up) (s is not normalised), followed by the translation
    // -eye (not rotated).
    static QxMatrix makeLookAtLH(const QxVector<3, T>& eye, const QxVector<3, T>& target,
                                 const QxVector<3, T>& up) requires(R == 4 && C == 4)
    {
        const QxVector<3, T> f = (eye - target).normalized();
        const QxVector<3, T> u = up.normalized();
        const QxVector<3, T> s = f.cross(u);
        const QxVector<3, T> v = s.cross(f);
        QxMatrix m;
        for (int c = 0; c < 3; ++c) {
            m(0, c) = s[c];
            m(1, c) = v[c];
            m(2, c) = -f[c];
        }
        m(0, 3) = -eye[0];
        m(1, 3) = -eye[1];
        m(2, 3) = -eye[2];
        return m;
    }

private:
    T mData[R * C];
};

using QxMatrix4f = QxMatrix<4, 4, float>;
using QxMatrix3f = QxMatrix<3, 3, float>;
