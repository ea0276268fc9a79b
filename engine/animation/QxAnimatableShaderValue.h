#pragma once

#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialContext.h"

#include <map>
#include <string>
#include <utility>

class QxAnimationTarget;
class QxShaderValue;

// Makes shader values animatable: each value gets an animation target under a name on the node (a layer's
// "alpha" and "colorMatrix", a point's "color"), and the node's update callback copies changed targets
// into their values once per frame. Main thread only.
namespace QxAnimatableShaderValue {

using Entries = std::map<std::string, std::pair<QxRefPtr<QxAnimationTarget>, QxRefPtr<QxShaderValue>>>;

// Copies each changed target into its value by the value's kind and increments the value's change
// counter; a 2x2 matrix copies nothing. Changed flags are cleared in every case.
class UpdateCallback : public QxSpatialCallback
{
public:
    // The entries belong to the context, which keeps this callback no longer than itself.
    explicit UpdateCallback(const Entries* entries);

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    // A target changed since (its change wakes the pass).
    bool hasPendingWork() const override;
    // The entries and their targets, which every run reads.
    void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const override;

private:
    friend class Context;

    // Cleared when the context dies: a context replaced on its node without uninstall leaves this
    // callback registered there.
    const Entries* mEntries;
};

// Attached under "animatableShaderValue". Shares its base's type record.
class Context : public QxSpatialContext
{
public:
    Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() override;

    // Replaces an entry of the name. The target starts with the value's content and is marked changed, so
    // the next update writes that same content back. Kinds without a target (none, 2x2 matrix) are kept
    // without one. A null value is ignored. Entries added after installation reach the node at the next
    // installation.
    void addShaderValue(const std::string& name, const QxRefPtr<QxShaderValue>& value);
    const Entries& getEntries() const { return mEntries; }

    // Null: the context is not copied with its node.
    QxSpatialContext* clone() const override;
    // Registers every target under its name and the update callback.
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;

private:
    Entries mEntries;
    QxRefPtr<UpdateCallback> mCallback;
};

} // namespace QxAnimatableShaderValue
