#pragma once

// Meshes as plain arrays, shared by the codec tests, the compatibility tests (whose reference library must
// not meet the codec's header in one translation unit) and the benchmark.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

struct MeshData
{
    std::vector<float> mPositions;
    std::vector<float> mNormals;
    std::vector<std::vector<float>> mUVMaps;
    std::vector<std::string> mUVNames;
    std::vector<std::vector<float>> mAttribMaps;
    std::vector<std::string> mAttribNames;
    std::vector<uint32_t> mIndices;

    size_t vertexCount() const { return mPositions.size() / 3; }
    size_t triangleCount() const { return mIndices.size() / 3; }
};

struct MeshShape
{
    size_t mVertices = 4;
    bool mNormals = false;
    int mUVMaps = 0;
    int mAttribMaps = 0;
};

// A bumpy sheet: vertex k sits near the grid point (k mod w, k div w) with w = ceil(sqrt(V)), moved by less
// than 0.25 in x and y, so rounding x and y gives back k's grid point (see vertexKey). Every vertex belongs to
// a triangle. Normals are unit vectors near +z; UV values lie in [0, 1), attribute values in [0, 1).
inline MeshData makeMesh(const MeshShape& shape, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const size_t count = std::max<size_t>(shape.mVertices, 3);
    const size_t width = std::max<size_t>(2, size_t(std::ceil(std::sqrt(double(count)))));

    MeshData mesh;
    for (size_t k = 0; k < count; ++k) {
        mesh.mPositions.push_back(float(k % width) + jitter(random));
        mesh.mPositions.push_back(float(k / width) + jitter(random));
        mesh.mPositions.push_back(2.0f * unit(random));
        if (shape.mNormals) {
            float n[3] = {jitter(random), jitter(random), 1.0f};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float c : n)
                mesh.mNormals.push_back(c / length);
        }
    }
    for (int m = 0; m < shape.mUVMaps; ++m) {
        mesh.mUVNames.push_back("uv" + std::to_string(m));
        std::vector<float>& values = mesh.mUVMaps.emplace_back();
        for (size_t i = 0; i < 2 * count; ++i)
            values.push_back(unit(random));
    }
    for (int m = 0; m < shape.mAttribMaps; ++m) {
        mesh.mAttribNames.push_back("attr" + std::to_string(m));
        std::vector<float>& values = mesh.mAttribMaps.emplace_back();
        for (size_t i = 0; i < 4 * count; ++i)
            values.push_back(unit(random));
    }

    const size_t rows = (count + width - 1) / width;
    const size_t lastRow = count - (rows - 1) * width;
    for (size_t row = 0; row + 1 < rows; ++row) {
        for (size_t col = 0; col + 1 < width; ++col) {
            const uint32_t a = uint32_t(row * width + col), b = a + 1;
            const uint32_t c = uint32_t(a + width), d = c + 1;
            if (d < count)
                mesh.mIndices.insert(mesh.mIndices.end(), {a, b, d, a, d, c});
        }
    }
    // The last vertex of a short last row has no cell of its own.
    if (lastRow < width && rows >= 2) {
        const uint32_t k = uint32_t(count - 1);
        const uint32_t above = uint32_t(k - width);
        mesh.mIndices.insert(mesh.mIndices.end(), {above, k, above + 1});
    }
    return mesh;
}

// The grid point a position belongs to (see makeMesh): unique per vertex while errors stay below 0.25.
inline std::pair<long, long> vertexKey(const float* position)
{
    return {std::lround(position[0]), std::lround(position[1])};
}

// For each vertex of `decoded`, the vertex of `original` at the same grid point; empty when some decoded
// vertex has no counterpart or two share one.
inline std::vector<uint32_t> matchVertices(const MeshData& original, const MeshData& decoded)
{
    std::map<std::pair<long, long>, uint32_t> byKey;
    for (size_t v = 0; v < original.vertexCount(); ++v)
        byKey[vertexKey(&original.mPositions[3 * v])] = uint32_t(v);
    std::vector<uint32_t> match;
    std::set<uint32_t> used;
    for (size_t v = 0; v < decoded.vertexCount(); ++v) {
        const auto found = byKey.find(vertexKey(&decoded.mPositions[3 * v]));
        if (found == byKey.end() || !used.insert(found->second).second)
            return {};
        match.push_back(found->second);
    }
    return match;
}

using Triangle = std::tuple<uint32_t, uint32_t, uint32_t>;

// Triangles as a set, each rotated to start at its smallest index (winding kept), indices mapped through
// `match` when it is given.
inline std::multiset<Triangle> triangleSet(const std::vector<uint32_t>& indices,
                                           const std::vector<uint32_t>& match = {})
{
    std::multiset<Triangle> triangles;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = match.empty() ? indices[t + size_t(k)] : match[indices[t + size_t(k)]];
        const int first = int(std::min_element(c, c + 3) - c);
        triangles.insert({c[first], c[(first + 1) % 3], c[(first + 2) % 3]});
    }
    return triangles;
}

// The largest difference between component j of decoded vertex v and of its original match[v]; 0 when both
// arrays are empty, infinity when one lacks values.
inline float maxDifference(const std::vector<float>& original, const std::vector<float>& decoded,
                           size_t components, const std::vector<uint32_t>& match)
{
    if (original.empty() && decoded.empty())
        return 0.0f;
    if (decoded.size() < match.size() * components || original.size() < match.size() * components)
        return INFINITY;
    float worst = 0.0f;
    for (size_t v = 0; v < match.size(); ++v) {
        for (size_t c = 0; c < components; ++c)
            worst = std::max(worst, std::fabs(original[match[v] * components + c] - decoded[v * components + c]));
    }
    return worst;
}
