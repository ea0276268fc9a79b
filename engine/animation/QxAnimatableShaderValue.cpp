/*
 * Lets animations drive shader values through a map that pairs each name with an animation target
 * and the shader value it feeds. Context fills the map and registers the targets on a node;
 * UpdateCallback reads the same map through a plain pointer and, on each update, copies changed
 * targets into their values. Values must be added before install, since only install registers
 * targets on the node.
 */
#include "animation/QxAnimatableShaderValue.h"

#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxIntAnimationTarget.h"
#include "animation/QxMat3AnimationTarget.h"
#include "animation/QxMat4AnimationTarget.h"
#include "animation/QxVec2AnimationTarget.h"
#include "animation/QxVec3AnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"
#include "scene/QxSpatial.h"
#include "shadervalues/QxShaderValue.h"

#include <cstring>

namespace QxAnimatableShaderValue {

namespace {

QxAnimationValue valueOf(const QxShaderValue& value, QxAnimationValue::Kind kind)
{
    QxAnimationValue result;
    result.mKind = kind;
    // The shader value's own byte size sets the length, so mWords must hold at least that many
    // bytes. The bytes are copied without conversion, so the kind passed in must match the value's
    // type.
    std::memcpy(result.mWords, value.getData(), static_cast<size_t>(value.getByteSize()));
    return result;
}

QxAnimationTarget* createTarget(const QxShaderValue& value)
{
    QxAnimationTarget* target = nullptr;
    QxAnimationValue first;
    switch (value.getKind()) {
    case QxShaderValue::eCT_Int1:
        target = new QxIntAnimationTarget();
        first = valueOf(value, QxAnimationValue::eInt);
        break;
    case QxShaderValue::eCT_Float1:
        target = new QxFloatAnimationTarget();
        first = valueOf(value, QxAnimationValue::eFloat);
        break;
    case QxShaderValue::eCT_Float2:
        target = new QxVec2AnimationTarget();
        first = valueOf(value, QxAnimationValue::eVec2);
        break;
    case QxShaderValue::eCT_Float3:
        target = new QxVec3AnimationTarget();
        first = valueOf(value, QxAnimationValue::eVec3);
        break;
    case QxShaderValue::eCT_Float4:
        target = new QxVec4AnimationTarget();
        first = valueOf(value, QxAnimationValue::eVec4);
        break;
    case QxShaderValue::eCT_Float3x3:
        target = new QxMat3AnimationTarget();
        first = valueOf(value, QxAnimationValue::eMat3);
        break;
    case QxShaderValue::eCT_Float4x4:
        target = new QxMat4AnimationTarget();
        first = valueOf(value, QxAnimationValue::eMat4);
        break;
    default:
        // A type without a matching target gives null. The entry is still stored, and the code
        // that walks the map has to allow for its missing target.
        return nullptr;
    }
    // Starts the target from what the shader value holds now instead of the target's own default.
    target->setValue(first);
    return target;
}

} // namespace

UpdateCallback::UpdateCallback(const Entries* entries) : mEntries(entries) {}

void UpdateCallback::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

bool UpdateCallback::hasPendingWork() const
{
    // Null once the owning Context has been destroyed.
    if (!mEntries)
        return false;
    for (const auto& [name, entry] : *mEntries)
        if (entry.first && entry.first->isChanged())
            return true;
    return false;
}

void UpdateCallback::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    QxSpatialCallback::collectWalkData(out, count, capacity);
    if (!mEntries)
        return;
    // The map, its entries and the targets lie outside the callback object, so they are added to
    // what the base class reports.
    QxSpatial::addWalkData(mEntries, sizeof(Entries), out, count, capacity);
    for (const auto& entry : *mEntries) {
        QxSpatial::addWalkData(&entry, sizeof(entry), out, count, capacity);
        QxSpatial::addWalkData(entry.second.first.get(), 64, out, count, capacity);
    }
}

void UpdateCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial*, QxUpdateVisitor*)
{
    if (type != QxSpatial::eUpdateCallback || !mEntries)
        return;
    for (const auto& [name, entry] : *mEntries) {
        QxAnimationTarget* target = entry.first.get();
        QxShaderValue* value = entry.second.get();
        if (!target || !target->isChanged())
            continue;
        const QxAnimationValue current = target->getValue();
        switch (value->getKind()) {
        case QxShaderValue::eCT_Float2x2:
        case QxShaderValue::eCT_None:
            break;
        case QxShaderValue::eCT_Float4:
            // A colour animated with three components can drive a four-component value: (0.2, 0.5,
            // 0.8) is written as (0.2, 0.5, 0.8, 1). Copying four words directly would take the
            // last one from beyond the vector's three components.
            if (current.mKind == QxAnimationValue::eVec3) {
                const float widened[4] = {current.mWords[0], current.mWords[1], current.mWords[2], 1.0f};
                std::memcpy(value->getData(), widened, sizeof(widened));
            } else {
                std::memcpy(value->getData(), current.mWords, 4 * sizeof(float));
            }
            // Raised after the bytes are written, since writing through getData() goes straight to
            // memory.
            value->incrementVersion();
            break;
        default:
            std::memcpy(value->getData(), current.mWords, static_cast<size_t>(value->getByteSize()));
            value->incrementVersion();
            break;
        }
        // Reached from every case, including the two that write nothing, so a handled target is
        // not processed again until its next change.
        target->clearChanged();
    }
}

// The callback keeps the address of mEntries, so entries added later are visible to it without
// further wiring.
Context::Context() : mCallback(new UpdateCallback(&mEntries)) {}

Context::~Context()
{
    // The callback is reference counted and may outlive this object on a node. With a null map its
    // methods return early instead of reading freed entries.
    mCallback->mEntries = nullptr;
}

void Context::addShaderValue(const std::string& name, const QxRefPtr<QxShaderValue>& value)
{
    if (!value)
        return;
    // Adding a name again discards its old target and builds a new one from the given value; a
    // null value returns earlier and leaves the existing entry in place.
    mEntries.erase(name);
    mEntries[name] = {createTarget(*value), value};
}

QxSpatialContext* Context::clone() const
{
    // This context cannot be duplicated, so callers must be ready for null.
    return nullptr;
}

void Context::install(QxSpatial* spatial, const QxSpatialTag&)
{
    if (!spatial)
        return;
    // Entries without a target are left out, so an animation channel finds nothing here under
    // their names.
    for (const auto& [name, entry] : mEntries)
        if (entry.first)
            spatial->setAnimationTarget(name, entry.first.get());
    spatial->addUpdateCallback(mCallback.get());
}

void Context::uninstall(QxSpatial* spatial)
{
    if (!spatial)
        return;
    for (const auto& [name, entry] : mEntries)
        spatial->removeAnimationTarget(name);
    spatial->removeUpdateCallback(mCallback.get());
}

} // namespace QxAnimatableShaderValue
