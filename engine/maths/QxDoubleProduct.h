#pragma once

// The product a × b of two column-major 4 × 4 matrices, summed in double: a matrix handed to a vertex
// program as one product of several then rounds no worse than the products the program would make in float.
inline void multiplyInDouble(const double* a, const float* b, double* out)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * double(b[column * 4 + k]);
            out[column * 4 + row] = sum;
        }
}
