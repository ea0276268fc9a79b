#pragma once

#include "scene/QxSpatialContext.h"

#include <string>
#include <unordered_map>

// The attributes by which queries find a node, attached under the "query" tag: names (such as "ID") to
// values, and class names (such as "Qx3DModule::QxPoint") as keys whose value does not matter. Written by
// the modules that create queryable objects. Shares its base's type record.
class QxQueryContext : public QxSpatialContext
{
public:
    using Attributes = std::unordered_map<std::string, std::string>;

    QxQueryContext() = default;
    explicit QxQueryContext(const Attributes& attributes) : mAttributes(attributes) {}

    const Attributes& getAttributes() const { return mAttributes; }
    Attributes& editAttributes() { return mAttributes; }

    QxSpatialContext* clone() const override { return new QxQueryContext(mAttributes); }
    void install(QxSpatial*, const QxSpatialTag&) override {}
    void uninstall(QxSpatial*) override {}
    const QxQueryContext* asQueryContext() const override { return this; }

private:
    Attributes mAttributes;
};
