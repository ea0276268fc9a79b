#pragma once

#include "scene/QxSpatialContext.h"

#include "foundation/QxRefPtr.h"

#include <cstdint>

// One integer attached to a node, such as its cull mode under the "cull" tag. Shares its base's type
// record.
class QxIntContext : public QxSpatialContext
{
public:
    explicit QxIntContext(std::int32_t value);

    // A context of the value: one given back on this thread when there is one, else a new one. Nodes whose
    // visibility follows the camera take and drop their cull mode as they cross their distance, frame after
    // frame; recycling the contexts keeps that off the heap.
    static QxRefPtr<QxIntContext> obtain(std::int32_t value);
    // Keeps the context for obtain() when nothing but `context` holds it any more; detach it first.
    static void recycle(QxRefPtr<QxSpatialContext> context);

    std::int32_t getValue() const { return mValue; }
    void setValue(std::int32_t value) { mValue = value; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    const QxIntContext* asIntContext() const override { return this; }

private:
    std::int32_t mValue;
};
