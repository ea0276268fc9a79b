/*
 * Stores a uniform as raw bytes whose size comes from a table indexed by kind. Construction sizes
 * the block, setFloats copies into it without passing its end, and the version then tells readers
 * that something was written. The base update operations do nothing, so a plain value keeps its
 * bytes until a caller sets them.
 */
#include "shadervalues/QxShaderValue.h"

#include <algorithm>
#include <cstring>

namespace {

struct KindRecord
{
    const char* name;
    int components;
    int bytes;
};

// Rows must stay in the order of the Kind enum, since a kind is used as the index: eCT_Float3x3 is
// 7 and finds 9 components in 36 bytes.
const KindRecord kinds[] = {{"eCT_None", 0, 0},      {"eCT_Int1", 1, 4},      {"eCT_Float1", 1, 4},
                            {"eCT_Float2", 2, 8},    {"eCT_Float3", 3, 12},   {"eCT_Float4", 4, 16},
                            {"eCT_Float2x2", 4, 16}, {"eCT_Float3x3", 9, 36}, {"eCT_Float4x4", 16, 64}};
constexpr int mscKindCount = sizeof(kinds) / sizeof(kinds[0]);

int validKind(int kind)
{
    return kind >= 0 && kind < mscKindCount ? kind : 0;
}

} // namespace

// The initialisers rely on the members' declaration order, as the later ones read mKind and
// mByteSize.
QxShaderValue::QxShaderValue(int kind)
    : QxRefCounted(true), mKind(validKind(kind)), mComponentCount(kinds[mKind].components),
      mByteSize(kinds[mKind].bytes), mData(new unsigned char[mByteSize]())
{}

QxShaderValue::QxShaderValue(const QxShaderValue& other)
    : QxRefCounted(other), mKind(other.mKind), mComponentCount(other.mComponentCount), mByteSize(other.mByteSize),
      mData(new unsigned char[mByteSize])
{
    std::memcpy(mData, other.mData, mByteSize);
}

QxShaderValue::~QxShaderValue()
{
    delete[] mData;
}

void QxShaderValue::setFloats(const float* values, int count)
{
    // Sixteen floats offered to an eCT_Float3 value give min(16, 12 / 4) = 3; a count of 0 or less
    // copies nothing but still raises the version.
    const int copied = std::min(count, mByteSize / static_cast<int>(sizeof(float)));
    if (copied > 0)
        std::memcpy(mData, values, static_cast<size_t>(copied) * sizeof(float));
    ++mVersion;
}

void QxShaderValue::storeStateField(QxShaderValue* value, const float* values, int count)
{
    if (!value)
        return;
    value->setFloats(values, count);
    value->incrementVersion();
}

void QxShaderValue::update(const QxGeometry*, const QxRenderCamera*) {}

void QxShaderValue::updateForNode(const QxRenderNode*, const QxRenderCamera*) {}

int QxShaderValue::getComponentCount(int kind)
{
    return kind >= 0 && kind < mscKindCount ? kinds[kind].components : 0;
}

int QxShaderValue::getByteSize(int kind)
{
    return kind >= 0 && kind < mscKindCount ? kinds[kind].bytes : 0;
}

int QxShaderValue::kindFromName(const std::string& name)
{
    for (int kind = 0; kind < mscKindCount; ++kind)
        if (name == kinds[kind].name)
            return kind;
    return eCT_None;
}
