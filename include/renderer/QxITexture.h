#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {

class QxTextureBinding;

// The public handle of a texture, taken by icon markers, lines, links and models; its size is the one it
// was made with.
class QxITexture : public QxReferenced
{
public:
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // The engine's own handle, whose slots hold the graphics texture to draw with; null for another kind.
    virtual QxTextureBinding* asTextureBinding() { return nullptr; }
};

} // namespace QxEngine
