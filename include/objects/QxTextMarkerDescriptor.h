#pragma once

#include "foundation/QxColor.h"
#include "objects/QxMarkerDescriptor.h"

#include <cstdint>
#include <string>

namespace Qx3DModule {

// A text marker: the text (UTF-8), its attributes (bit 0: drawn with an outline), its colour and scale.
class QxTextMarkerDescriptor : public QxMarkerDescriptor
{
public:
    enum Attribute : std::uint32_t
    {
        eOutline = 1u
    };

    // Empty text, no attributes, white, scale 1.
    static QxEngine::QxRefPtr<QxTextMarkerDescriptor> create();
    ~QxTextMarkerDescriptor() override;

    int getType() const override { return eText; }

    std::string mText;
    std::uint32_t mTextAttributes = 0;
    QxEngine::QxColor mColor{1.0f, 1.0f, 1.0f, 1.0f};
    double mScale = 1.0;

protected:
    QxTextMarkerDescriptor();
};

} // namespace Qx3DModule
