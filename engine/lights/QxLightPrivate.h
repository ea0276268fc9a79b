#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"

#include <string>

class QxLightNode;

namespace QxEngine {

class QxAnimation;
class QxHandleHost;

// The implementation behind a public light: the light node of one of the viewer's light slots and the
// engine. Main thread only.
class QxLightPrivate
{
public:
    // The node may be null (the handle then ignores its setters); the engine may be null.
    QxLightPrivate(QxLightNode* node, QxHandleHost* engine);
    QxLightPrivate(const QxLightPrivate&) = delete;
    QxLightPrivate& operator=(const QxLightPrivate&) = delete;
    virtual ~QxLightPrivate();

    // A null animation unbinds the name.
    virtual void setAnimation(const std::string& name, QxEngine::QxRefPtr<QxAnimation> animation);

    QxLightNode* getNode() const { return mNode.get(); }
    QxHandleHost* getEngine() const { return mEngine; }
    // Makes every light slot of the viewer send its values again (a slot without a light gets one).
    void updateLightStates() const;

private:
    ::QxRefPtr<QxLightNode> mNode;
    QxHandleHost* mEngine;
};

} // namespace QxEngine
