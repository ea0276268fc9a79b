/*
 * Holds a uniform as raw bytes whose size follows from its kind through the tables below. Writers
 * change the bytes and then raise the version, which is how a reader can tell that the content is
 * new.
 */
#include "Renderer/QxShaderValue.h"

#include <algorithm>
#include <cstring>

namespace {

// The three tables are indexed by Kind and must keep the order of the enum; eFloat3x3, for
// example, is 7: 9 components, 36 bytes.
constexpr int mscKindCount = 9;
constexpr int mscComponents[mscKindCount] = {0, 1, 1, 2, 3, 4, 4, 9, 16};
constexpr int mscBytes[mscKindCount] = {0, 4, 4, 8, 12, 16, 16, 36, 64};
constexpr const char* mscNames[mscKindCount] = {"eCT_None",     "eCT_Int1",     "eCT_Float1",
                                                "eCT_Float2",   "eCT_Float3",   "eCT_Float4",
                                                "eCT_Float2x2", "eCT_Float3x3", "eCT_Float4x4"};

int validKind(int kind)
{
    return kind >= 0 && kind < mscKindCount ? kind : 0;
}

} // namespace

// The members are initialised in declaration order, each from the one before: kind, then size,
// then the zeroed block.
QxShaderValue::QxShaderValue(int kind)
    : QxRefCounted(true), mKind(validKind(kind)), mComponentCount(mscComponents[mKind]),
      mByteSize(mscBytes[mKind]), mData(new unsigned char[static_cast<size_t>(mByteSize)]())
{}

QxShaderValue::QxShaderValue(const QxShaderValue& other)
    : QxRefCounted(true), mKind(other.mKind), mComponentCount(other.mComponentCount), mByteSize(other.mByteSize),
      mData(new unsigned char[static_cast<size_t>(mByteSize)])
{
    std::memcpy(mData.get(), other.mData.get(), static_cast<size_t>(mByteSize));
}

QxShaderValue::~QxShaderValue() = default;

int QxShaderValue::getComponentCount(int kind)
{
    return mscComponents[validKind(kind)];
}

int QxShaderValue::getByteSize(int kind)
{
    return mscBytes[validKind(kind)];
}

int QxShaderValue::parseType(const std::string& name)
{
    for (int kind = 0; kind < mscKindCount; ++kind)
        if (name == mscNames[kind])
            return kind;
    return 0;
}

void QxShaderValue::setFloats(const float* values, int count)
{
    // Extra floats are dropped: an eFloat3 has 12 bytes, so a count of 16 copies 3. A zero or
    // negative count copies nothing but still raises the version.
    const int copied = std::min(count, mByteSize / static_cast<int>(sizeof(float)));
    if (copied > 0)
        std::memcpy(mData.get(), values, static_cast<size_t>(copied) * sizeof(float));
    ++mVersion;
}

void QxShaderValue::update(const QxGeometry*, const QxCamera2*) {}

void QxShaderValue::updateForNode(const QxSpatial*, const QxCamera2*) {}
