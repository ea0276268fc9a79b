#pragma once

#include "foundation/QxRefCounted.h"

#include <string>

class QxGeometry;
class QxRenderCamera;
class QxRenderNode;

// A typed uniform value: an owned, zero-initialised block of the kind's byte size (ints or floats in
// machine order, matrices column after column) and a version that every writer increments after changing
// the bytes, so back ends upload again only what changed. Values marked per-draw are recomputed by the
// renderer through their update operations while drawing. The count is thread-safe (techniques are built
// on load threads); the bytes are written and read on the main thread only.
class QxShaderValue : public QxRefCounted
{
public:
    enum Kind
    {
        eCT_None = 0,
        eCT_Int1 = 1,
        eCT_Float1 = 2,
        eCT_Float2 = 3,
        eCT_Float3 = 4,
        eCT_Float4 = 5,
        eCT_Float2x2 = 6,
        eCT_Float3x3 = 7,
        eCT_Float4x4 = 8
    };

    // A kind outside the table counts as eCT_None.
    explicit QxShaderValue(int kind);
    // Same kind and bytes; version 0 and not per-draw, whatever the source: a plain value.
    QxShaderValue(const QxShaderValue& other);
    QxShaderValue& operator=(const QxShaderValue&) = delete;
    ~QxShaderValue() override;

    // Per-item refresh, before a pass is enabled; the geometry may be null (per-frame constants).
    virtual void update(const QxGeometry* geometry, const QxRenderCamera* camera);
    // Per-node refresh, before the items of a node are drawn.
    virtual void updateForNode(const QxRenderNode* node, const QxRenderCamera* camera);

    int getKind() const { return mKind; }
    int getComponentCount() const { return mComponentCount; }
    int getByteSize() const { return mByteSize; }
    unsigned char* getData() { return mData; }
    const unsigned char* getData() const { return mData; }
    // The contents as 32-bit floats (getComponentCount() of them; an eCT_Int1 value holds an int instead).
    float* getFloats() { return reinterpret_cast<float*>(mData); }
    const float* getFloats() const { return reinterpret_cast<const float*>(mData); }
    // Copies min(count, getComponentCount()) floats and increments the version.
    void setFloats(const float* values, int count);
    // How the render states (light, material) write a field into the value they bind: as setFloats, with the
    // version advanced by 2 in all. A null value is passed over.
    static void storeStateField(QxShaderValue* value, const float* values, int count);
    int getVersion() const { return mVersion; }
    void incrementVersion() { ++mVersion; }
    bool isPerDraw() const { return mPerDraw; }

    // The table of kinds; 0 for a kind outside it.
    static int getComponentCount(int kind);
    static int getByteSize(int kind);
    // The kind whose name ("eCT_Float4x4" ...) equals the text exactly; eCT_None for any other text.
    static int kindFromName(const std::string& name);
    static int parseType(const std::string& name) { return kindFromName(name); }

protected:
    bool mPerDraw = false;

private:
    int mKind;
    int mComponentCount;
    int mByteSize;
    unsigned char* mData;
    int mVersion = 0;
};
