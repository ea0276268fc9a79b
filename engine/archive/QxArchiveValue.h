#pragma once

#include "archive/QxArchiveNode.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

#include <cstdint>
#include <string>

// The C++ types of the nine archive value types. "Color" and "Quaternion" both hold four floats; colours
// are vectors (r, g, b, a), quaternions (x, y, z, w).
namespace QxArchiveTypes {
using String = std::string;
using Bool = bool;
using Int = int32_t;
using Float = float;
using Vector2 = QxVec2f;
using Vector3 = QxVec3f;
using Quaternion = QxQuatf;
using Matrix4 = QxMatrix4f;
using Color = QxVec4f;
} // namespace QxArchiveTypes

// Name and identifier of each value type; specialised for the nine types only.
template <class T> struct QxArchiveValueTraits;
#define QX_ARCHIVE_VALUE_TRAITS(Type, Id, Name)                                                                   \
    template <> struct QxArchiveValueTraits<Type>                                                                 \
    {                                                                                                             \
        static constexpr uint32_t mscTypeId = Id;                                                                 \
        static constexpr const char* mscTypeName = Name;                                                          \
    };
QX_ARCHIVE_VALUE_TRAITS(std::string, 1, "String")
QX_ARCHIVE_VALUE_TRAITS(bool, 2, "Bool")
QX_ARCHIVE_VALUE_TRAITS(int32_t, 3, "Int")
QX_ARCHIVE_VALUE_TRAITS(float, 4, "Float")
QX_ARCHIVE_VALUE_TRAITS(QxVec2f, 5, "Vector2")
QX_ARCHIVE_VALUE_TRAITS(QxVec3f, 6, "Vector3")
QX_ARCHIVE_VALUE_TRAITS(QxQuatf, 7, "Quaternion")
QX_ARCHIVE_VALUE_TRAITS(QxMatrix4f, 8, "Matrix4")
QX_ARCHIVE_VALUE_TRAITS(QxVec4f, 9, "Color")
#undef QX_ARCHIVE_VALUE_TRAITS

// A leaf of the archive tree: one named value. Binary form: the payload only (strings length-prefixed,
// numbers little-endian, "Matrix4" as four groups of storage elements i, i+4, i+8, i+12); XML form: the
// attributes "name" and "value", components separated by spaces.
template <class T> class QxArchiveValue : public QxArchiveNode
{
public:
    static constexpr uint32_t mscTypeId = QxArchiveValueTraits<T>::mscTypeId;

    explicit QxArchiveValue(const std::string& name, const T& value = T())
        : QxArchiveNode(name, QxArchiveValueTraits<T>::mscTypeName, 0), mValue(value)
    {}

    // The node as a value of this type, or null when it is an object node or a value of another type.
    static const QxArchiveValue* cast(const QxArchiveNode* node)
    {
        return node && !node->isObject() && node->getTypeId() == mscTypeId
                   ? static_cast<const QxArchiveValue*>(node)
                   : nullptr;
    }

    const T& getValue() const { return mValue; }
    void setValue(const T& value) { mValue = value; }

    uint32_t getTypeId() const override { return mscTypeId; }
    uint32_t getContentSize() const override;
    uint32_t getEncodedSize() const override { return getContentSize() + qxVarUIntSize(mscTypeId); }
    void writeToStream(QxArchiveWriter& writer) const override;
    void readFromStream(QxArchiveReader& reader) override;

private:
    T mValue;
};

extern template class QxArchiveValue<std::string>;
extern template class QxArchiveValue<bool>;
extern template class QxArchiveValue<int32_t>;
extern template class QxArchiveValue<float>;
extern template class QxArchiveValue<QxVec2f>;
extern template class QxArchiveValue<QxVec3f>;
extern template class QxArchiveValue<QxQuatf>;
extern template class QxArchiveValue<QxMatrix4f>;
extern template class QxArchiveValue<QxVec4f>;
