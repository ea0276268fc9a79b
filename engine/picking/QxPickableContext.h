#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialContext.h"

#include <vector>

class QxPickCallback;

// Attached under the tag "pickable" to nodes that want to hear about picks: the pick handler calls every
// listed callback, in list order, when a tap hits the node. Shares its base's type record: recognised
// through asPickableContext(). Not copied with its node: the callbacks belong to the node's owner.
class QxPickableContext : public QxSpatialContext
{
public:
    QxPickableContext();
    ~QxPickableContext() override;

    // No check for duplicates: a callback added twice is called twice.
    void addCallback(QxPickCallback* callback);
    // Removes the first occurrence, if any.
    void removeCallback(QxPickCallback* callback);
    bool hasCallback(const QxPickCallback* callback) const;
    const std::vector<QxRefPtr<QxPickCallback>>& getCallbacks() const { return mCallbacks; }

    QxSpatialContext* clone() const override { return nullptr; }
    void install(QxSpatial*, const QxSpatialTag&) override {}
    void uninstall(QxSpatial*) override {}
    QxPickableContext* asPickableContext() override { return this; }

private:
    std::vector<QxRefPtr<QxPickCallback>> mCallbacks;
};
