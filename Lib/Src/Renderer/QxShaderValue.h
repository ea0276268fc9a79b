#pragma once

#include "foundation/QxRefCounted.h"

#include <cstdint>
#include <memory>
#include <string>

class QxCamera2;
class QxGeometry;
class QxSpatial;

// A typed uniform value: a zero-filled block of the kind's size (32-bit ints or floats in machine order,
// matrices column after column) and a change counter that every writer increments after changing the
// bytes, so that back ends upload only what changed.
//
// Threads: the count is thread-safe, so load threads may build and share values; the bytes are written
// and read on the main thread only (update and draw).
class QxShaderValue : public QxRefCounted
{
public:
    enum Kind
    {
        eNone = 0,
        eInt1 = 1,
        eFloat1 = 2,
        eFloat2 = 3,
        eFloat3 = 4,
        eFloat4 = 5,
        eFloat2x2 = 6,
        eFloat3x3 = 7,
        eFloat4x4 = 8
    };

    // A kind outside 0 to 8 counts as eNone.
    explicit QxShaderValue(int kind);
    // The same kind and bytes, change counter 0, not refreshed per draw: a plain value whatever the source
    // was.
    QxShaderValue(const QxShaderValue& other);
    QxShaderValue& operator=(const QxShaderValue&) = delete;
    ~QxShaderValue() override;

    static int getComponentCount(int kind);
    static int getByteSize(int kind);
    // The kind named "eCT_None" ... "eCT_Float4x4" (exact match), 0 for any other name.
    static int parseType(const std::string& name);

    int getKind() const { return mKind; }
    int getComponentCount() const { return mComponentCount; }
    int getByteSize() const { return mByteSize; }
    void* getData() { return mData.get(); }
    const void* getData() const { return mData.get(); }
    float* getFloats() { return reinterpret_cast<float*>(mData.get()); }
    const float* getFloats() const { return reinterpret_cast<const float*>(mData.get()); }
    int32_t getVersion() const { return mVersion; }
    void incrementVersion() { ++mVersion; }
    // Copies min(count, components) floats and increments the counter.
    void setFloats(const float* values, int count);

    // Values recomputed by the renderer when something is drawn; false for plain values.
    bool isPerDraw() const { return mPerDraw; }
    void setPerDraw(bool perDraw) { mPerDraw = perDraw; }
    // Recompute the bytes for a drawn geometry or node; the base does nothing.
    virtual void update(const QxGeometry* geometry, const QxCamera2* camera);
    virtual void updateForNode(const QxSpatial* node, const QxCamera2* camera);

private:
    int mKind;
    int mComponentCount;
    int mByteSize;
    std::unique_ptr<unsigned char[]> mData;
    int32_t mVersion = 0;
    bool mPerDraw = false;
};
