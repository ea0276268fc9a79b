#pragma once

#include "scene/QxSpatialContext.h"

#include <cstdint>

// One integer attached to a node, such as its cull mode under the "cull" tag. Shares its base's type
// record.
class QxIntContext : public QxSpatialContext
{
public:
    explicit QxIntContext(std::int32_t value);

    std::int32_t getValue() const { return mValue; }
    void setValue(std::int32_t value) { mValue = value; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    const QxIntContext* asIntContext() const override { return this; }

private:
    std::int32_t mValue;
};
