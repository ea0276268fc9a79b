/*
 * Fills and queries the two-way table between value-type names and binary identifiers.
 * Registration passes the nine types through one template, which gives the class registry a node
 * creator and the table an identifier under the same name, so a type known to one is known to the
 * other. Lookups do not change the table.
 */
#include "archive/QxArchiveValueTypeIds.h"

#include "archive/QxArchiveValue.h"
#include "archive/QxClassRegistry.h"

void QxArchiveValueTypeIds::add(const std::string& name, uint32_t id)
{
    mIds[name] = id;
    mNames[id] = name;
}

uint32_t QxArchiveValueTypeIds::getId(const std::string& name) const
{
    auto found = mIds.find(name);
    // The registered types use 1 to 9, which leaves 0 free to mean a miss.
    return found == mIds.end() ? 0 : found->second;
}

std::string QxArchiveValueTypeIds::getName(uint32_t id) const
{
    auto found = mNames.find(id);
    return found == mNames.end() ? std::string() : found->second;
}

namespace {

template <class T> void registerValueType(QxClassRegistry& registry, QxArchiveValueTypeIds& ids)
{
    const std::string name = QxArchiveValueTraits<T>::mscTypeName;
    registry.registerCreator(
        name, 1, [](const std::string& nodeName) -> QxArchiveNode* { return new QxArchiveValue<T>(nodeName); });
    ids.add(name, QxArchiveValueTraits<T>::mscTypeId);
}

} // namespace

void qxRegisterValueTypes(QxClassRegistry& registry, QxArchiveValueTypeIds& ids)
{
    registerValueType<std::string>(registry, ids);
    registerValueType<bool>(registry, ids);
    registerValueType<int32_t>(registry, ids);
    registerValueType<float>(registry, ids);
    registerValueType<QxVec2f>(registry, ids);
    registerValueType<QxVec3f>(registry, ids);
    registerValueType<QxQuatf>(registry, ids);
    registerValueType<QxMatrix4f>(registry, ids);
    registerValueType<QxVec4f>(registry, ids);
}
