#pragma once

#include "foundation/QxReferenced.h"

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {

class QxLayer;
class QxLayerDescriptor;

// Turns descriptors of map objects, animations and layers into the engine objects they describe. Built and
// owned by the public engine object. The descriptor types come with their subsystems, and each brings its
// instantiate operation with it.
class QxInstanceFactory
{
public:
    // Not owned.
    explicit QxInstanceFactory(QxApplication::QxIApplication* application) : mApplication(application) {}

    QxApplication::QxIApplication* getApplication() const { return mApplication; }

    // A stand-alone layer over a new empty layer hung under the scene root, with a layout made from the
    // descriptor's layout descriptor; it is not listed by the layer manager. Null without a descriptor, an
    // application or an engine.
    QxRefPtr<QxLayer> instantiate(const QxConstRefPtr<QxLayerDescriptor>& descriptor) const;

private:
    QxApplication::QxIApplication* mApplication;
};

} // namespace QxEngine
