#pragma once

#include "foundation/QxColor.h"
#include "objects/QxMarker.h"

#include <cstdint>
#include <string>

class QxTextMarkerVisual;

namespace Qx3DModule {

// A text marker; its implementation is a QxTextMarkerVisual, to which every operation forwards.
class QxTextMarker : public QxMarker
{
public:
    QxTextMarker* asTextMarker() override { return this; }

    std::string getText() const;
    // True when the label shows the new text; its node's bounds are then measured again.
    bool setText(const std::string& text);
    std::uint32_t getTextAttributes() const;
    bool setTextAttributes(std::uint32_t attributes);
    QxEngine::QxColor getColor() const;
    void setColor(const QxEngine::QxColor& color);
    // The label's height in scene units; -1 when the viewer has no text label manager.
    float getScale() const;
    void setScale(float scale);

    QxTextMarkerVisual* getVisual() const;
};

} // namespace Qx3DModule
