#pragma once

#include "foundation/QxReferenced.h"

#include <memory>
#include <string>

namespace QxEngine {

class QxLayer;
class QxLayoutDescriptor;

// Describes a stand-alone layer for the instance factory: its name and the layout its content is placed
// through (required).
class QxLayerDescriptor : public QxReferenced
{
public:
    using Described = QxLayer;

    QxLayerDescriptor(const std::string& name, std::shared_ptr<const QxLayoutDescriptor> layout)
        : mName(name), mLayout(std::move(layout))
    {}

    const std::string& getName() const { return mName; }
    const QxLayoutDescriptor* getLayoutDescriptor() const { return mLayout.get(); }

private:
    std::string mName;
    std::shared_ptr<const QxLayoutDescriptor> mLayout;
};

} // namespace QxEngine
