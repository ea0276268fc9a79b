#pragma once

#include "foundation/QxReferenced.h"

namespace QxApplication {
class QxIApplication;
}

namespace Qx3DModule {
class QxLine;
class QxLineDescriptor;
class QxLink;
class QxLinkDescriptor;
class QxPoint;
class QxPointDescriptor;
} // namespace Qx3DModule

namespace QxEngine {

class QxAnimation;
class QxAnimationDescriptor;
class QxHandleHost;
class QxLayer;
class QxLayerDescriptor;

// Turns descriptors of map objects, animations and layers into the engine objects they describe. Built and
// owned by the public engine object. The descriptor types come with their subsystems, and each brings its
// instantiate operation with it.
class QxInstanceFactory
{
public:
    // Neither is owned. `engine` is the public engine object that owns the factory: the handles of what the
    // factory makes are linked to it.
    QxInstanceFactory(QxApplication::QxIApplication* application, QxHandleHost* engine)
        : mApplication(application), mEngine(engine)
    {}

    QxApplication::QxIApplication* getApplication() const { return mApplication; }

    // A stand-alone layer over a new empty layer hung under the scene root, with a layout made from the
    // descriptor's layout descriptor; it is not listed by the layer manager. Null without a descriptor or an
    // engine.
    QxRefPtr<QxLayer> instantiate(const QxConstRefPtr<QxLayerDescriptor>& descriptor) const;
    // A point with its markers, in no layer. Null, with a "[WARN]" line in the viewer's log, without the
    // application's "3D" module or when none of its markers could be made; a point outside the dataset's
    // limits (or made without a dataset) is made all the same, and the log says so. Null without a descriptor
    // or an engine.
    QxRefPtr<Qx3DModule::QxPoint>
    instantiate(const QxConstRefPtr<Qx3DModule::QxPointDescriptor>& descriptor) const;
    // A line drawn as the descriptor says, in no layer yet (QxLineBuilder::build); null when none can be
    // built, without a descriptor or an engine. Main thread.
    QxRefPtr<Qx3DModule::QxLine> instantiate(const QxConstRefPtr<Qx3DModule::QxLineDescriptor>& descriptor) const;
    // A link between the descriptor's two ends, hung under the scene root and shown; the link keeps
    // referencing the descriptor (QxLinkDescriptor). Always a link, even one at the origin or without an
    // engine (it then draws nothing); null only without a descriptor. Main thread.
    QxRefPtr<Qx3DModule::QxLink> instantiate(const QxConstRefPtr<Qx3DModule::QxLinkDescriptor>& descriptor) const;
    // An animation with one channel per functor-map entry whose descriptor makes a functor, in map order,
    // on a new engine animation that schedules its end with the viewer's animation manager; it plays
    // nothing until a spatial hosts it or the camera runs it. Null only without a descriptor. Main thread.
    QxRefPtr<QxAnimation> instantiate(const QxConstRefPtr<QxAnimationDescriptor>& descriptor) const;

private:
    QxApplication::QxIApplication* mApplication;
    QxHandleHost* mEngine;
};

} // namespace QxEngine
