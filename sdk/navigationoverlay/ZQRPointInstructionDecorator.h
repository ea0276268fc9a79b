#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/navigationoverlay/ZQRInstructionDecorator.h"
#include "sdk/utilities/ZQRLatestRequest.h"

#include <memory>
#include <optional>

class ZQRPositionUtils;
class ZQRResourceManager;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxInstanceFactory;
class QxLayerManager;
class QxPosition;
} // namespace QxEngine
namespace Qx3DModule {
class QxPoint;
class QxPointDescriptor;
} // namespace Qx3DModule
namespace QxNavigationModule {
class QxINavigationInstruction;
}

// What the maneuver marker and the pin share: one engine point carrying one icon marker, built off the map
// with the empty texture as icon, whose icon becomes the marker image of the maneuver type recoloured in the
// current-state colours when the resource manager delivers it. Only the newest image request sets the icon.
// Main thread only.
class ZQRPointInstructionDecorator : public ZQRInstructionDecorator
{
public:
    using Instruction = QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>;
    using PointRef = QxEngine::QxRefPtr<Qx3DModule::QxPoint>;

    ~ZQRPointInstructionDecorator() override;

    // Keeps the dictionary and asks the marker image again; the index is not used.
    void updateColors(int32_t currentInstruction, const ZQRNavigationColorDictionaryPtr& colors) override;
    // Hosts the point in the instruction's layer, or takes it out of every layer; nothing without a point.
    void setVisible(bool visible) override;
    void dispose() override;

    // Asks the resource manager for the marker image of the maneuver type in the current-state colours.
    void updateIconTexture();

    int32_t getMManeuverType() const { return mManeuverType; }
    const PointRef& getMPoint() const { return mPoint; }
    const Instruction& getMQxInstruction() const { return mQxInstruction; }
    const ZQRNavigationColorDictionaryPtr& getMColorDictionary() const { return mColorDictionary; }

protected:
    ZQRPointInstructionDecorator(const std::weak_ptr<ZQRResourceManager>& resourceManager,
                                 std::shared_ptr<ZQRPositionUtils> positionUtils, Instruction instruction,
                                 QxApplication::QxIApplication* application, int32_t maneuverType,
                                 ZQRNavigationColorDictionaryPtr colors);

    // A point descriptor carrying one icon marker whose icon is the empty texture.
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> makeDescriptor() const;
    // The last of the instruction's positions; none when it has none.
    std::optional<QxEngine::QxPosition> lastPosition() const;
    // Builds the point into mPoint and asks its image.
    void build(const QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>& descriptor);

    int32_t mManeuverType;
    PointRef mPoint;
    Instruction mQxInstruction;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    QxEngine::QxInstanceFactory* mQxInstanceFactory = nullptr;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    QxEngine::QxLayerManager* mQxLayerManager = nullptr;
    ZQRNavigationColorDictionaryPtr mColorDictionary;

private:
    ZQRLatestRequest mRequests;
};
