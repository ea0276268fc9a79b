#pragma once
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "sdk/navigationoverlay/ZQRInstructionDecorator.h"
#include "sdk/utilities/ZQRLatestRequest.h"

#include <memory>
#include <vector>

class ZQRPositionUtils;
class ZQRResourceManager;
struct ZQRRouteStyleParameters;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxInstanceFactory;
class QxLayerManager;
} // namespace QxEngine
namespace Qx3DModule {
class QxLine;
class QxLineDescriptor;
} // namespace Qx3DModule
namespace QxNavigationModule {
class QxINavigationInstruction;
}

// An instruction's stretch of route as five bands of engine lines, each shown over its own range of camera
// distances and wider the farther the camera (route width W, then W + 2.5, ... W + 10), each a plain line and,
// when the style has a texture, a translucent one drawn on top: ten lines. The lines are built white with the
// empty texture and off the map; update() gives them the texture "marker_track_base" in the colours of the
// instruction's state (past, current or future against the current instruction), their drawing order and,
// for the current instruction, a scrolling texture.
//
// An instruction with fewer than two positions, or whose positions are all at one point, gets no lines; without
// a resource manager there is no texture, so only the five plain lines, which stay white. Main thread only.
class ZQRPathInstructionDecorator : public ZQRInstructionDecorator
{
public:
    using Instruction = QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>;
    using LineRef = QxEngine::QxRefPtr<Qx3DModule::QxLine>;

    static constexpr const char* mscTrackTextureName = "marker_track_base";
    // Altitude of the line above its positions' floor.
    static constexpr double mscAltitude = 1.5;
    static constexpr int mscBandCount = 5;
    static constexpr float mscCurrentSpeed = 5.0f;
    static constexpr int32_t mscCurrentZIndex = -799;
    // Past and future lines: this minus the instruction's index.
    static constexpr int32_t mscOtherZIndex = -700;

    ZQRPathInstructionDecorator(const std::weak_ptr<ZQRResourceManager>& resourceManager,
                                std::shared_ptr<ZQRPositionUtils> positionUtils, double routeWidth,
                                Instruction instruction, QxApplication::QxIApplication* application,
                                ZQRNavigationColorDictionaryPtr colors);
    ~ZQRPathInstructionDecorator() override;

    void update(int32_t currentInstruction) override;
    void updateColors(int32_t currentInstruction, const ZQRNavigationColorDictionaryPtr& colors) override;
    void setVisible(bool visible) override;
    void dispose() override;

    // Builds the lines of the instruction's positions (altitude 1.5) into mLines.
    void createPath();
    // The bands of the style along the descriptor's positions, appended to `output`; nothing when the
    // positions make no line.
    void styleRoute(const ZQRRouteStyleParameters& style, const Qx3DModule::QxLineDescriptor& descriptor,
                    std::vector<LineRef>& output) const;
    // At least two positions and a path length that is not 0.
    bool isValidPositionVectorForLine(const std::vector<QxEngine::QxPosition>& positions) const;

    const std::vector<LineRef>& getMLines() const { return mLines; }
    const Instruction& getMQxInstruction() const { return mQxInstruction; }
    const ZQRNavigationColorDictionaryPtr& getMColorDictionary() const { return mColorDictionary; }
    double getMRouteWidth() const { return mRouteWidth; }

private:
    std::vector<LineRef> mLines;
    Instruction mQxInstruction;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    double mRouteWidth;
    QxEngine::QxInstanceFactory* mQxInstanceFactory = nullptr;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    QxEngine::QxLayerManager* mQxLayerManager = nullptr;
    ZQRNavigationColorDictionaryPtr mColorDictionary;
    ZQRLatestRequest mRequests;
};
