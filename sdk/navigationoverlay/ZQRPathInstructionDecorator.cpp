/*
 * Turns one instruction's positions into engine lines and keeps their look in step with the
 * current instruction. The constructor fetches the engine's factory and layer manager and builds
 * the lines at once, so they exist off the map before any other call. From then on update() picks
 * colours, scroll speed and drawing order by state and asks the resource manager for a texture,
 * which a callback applies. setVisible() only moves the lines in and out of the instruction's
 * layer, and dispose() ends both.
 */
#include "sdk/navigationoverlay/ZQRPathInstructionDecorator.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "renderer/QxITexture.h"
#include "routing/QxINavigationInstruction.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigationoverlay/ZQRRouteStyleParameters.h"
#include "sdk/positions/ZQRPositionUtils.h"

#include <limits>
#include <string_view>

namespace {

struct Band
{
    double mStartVisible;
    double mFullyVisible;
    double mStartInvisible;
    double mFullyInvisible;
};

// Each band switches at its distances without fading; the widest shows from 400 on, however far.
constexpr double scInfinity = std::numeric_limits<double>::infinity();
// Neighbouring bands share a boundary: a camera distance of 250 falls in the third band, and
// moving out to 350 swaps it for the fourth. styleRoute() reads the table by position, so its
// order decides which width a range gets.
constexpr Band scBands[ZQRPathInstructionDecorator::mscBandCount] = {
    {0.0, 0.0, 100.0, 100.0},     {100.0, 100.0, 200.0, 200.0},           {200.0, 200.0, 300.0, 300.0},
    {300.0, 300.0, 400.0, 400.0}, {400.0, 400.0, scInfinity, scInfinity},
};

} // namespace

ZQRPathInstructionDecorator::ZQRPathInstructionDecorator(const std::weak_ptr<ZQRResourceManager>& resourceManager,
                                                         std::shared_ptr<ZQRPositionUtils> positionUtils,
                                                         double routeWidth, Instruction instruction,
                                                         QxApplication::QxIApplication* application,
                                                         ZQRNavigationColorDictionaryPtr colors)
    : mQxInstruction(std::move(instruction)), mResourceManager(resourceManager), mRouteWidth(routeWidth),
      mPositionUtils(std::move(positionUtils)), mColorDictionary(std::move(colors))
{
    // Both pointers stay null without an application or engine; styleRoute() then builds nothing
    // and setVisible() finds no layer. They must be set before createPath(), which builds through
    // the factory.
    if (QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr) {
        mQxInstanceFactory = engine->getInstanceFactory();
        mQxLayerManager = engine->getLayerManager();
    }
    createPath();
}

ZQRPathInstructionDecorator::~ZQRPathInstructionDecorator()
{
    dispose();
}

void ZQRPathInstructionDecorator::createPath()
{
    if (!mQxInstruction)
        return;
    QxEngine::QxRefPtr<Qx3DModule::QxLineDescriptor> descriptor = Qx3DModule::QxLineDescriptor::create();
    descriptor->mPositions = mQxInstruction->getPositions();
    // The descriptor holds its own copy of the positions, so setting the altitude here leaves the
    // route itself unchanged.
    for (QxEngine::QxPosition& position : descriptor->mPositions)
        position.mZOrAltitude = mscAltitude;
    ZQRRouteStyleParameters style;
    if (const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock())
        style.mTrackBase = resourceManager->getTextureEmpty();
    style.mWidth = static_cast<float>(mRouteWidth);
    style.mHaveCaps = true;
    styleRoute(style, *descriptor, mLines);
}

void ZQRPathInstructionDecorator::styleRoute(const ZQRRouteStyleParameters& style,
                                             const Qx3DModule::QxLineDescriptor& descriptor,
                                             std::vector<LineRef>& output) const
{
    if (!mQxInstanceFactory || !isValidPositionVectorForLine(descriptor.mPositions))
        return;
    for (int b = 1; b <= mscBandCount; ++b) {
        // A fresh copy for each band keeps the alpha scaled for one band's translucent line from
        // carrying over to the next.
        QxEngine::QxRefPtr<Qx3DModule::QxLineDescriptor> working = descriptor.copy();
        working->mDrawOnTop = false;
        working->mHasCaps = true;
        working->mLineType = Qx3DModule::QxLineDescriptor::eRibbon;
        working->mTextureAnimationSpeed = 0.0f;
        const Band& band = scBands[b - 1];
        working->mStartVisible = band.mStartVisible;
        working->mFullyVisible = band.mFullyVisible;
        working->mStartInvisible = band.mStartInvisible;
        working->mFullyInvisible = band.mFullyInvisible;
        // With a route width of 4, band 3 is 2.5 * 2 + 4 = 9 wide, with texture length 36, corner
        // radius 9 and sampling step 0.9.
        const float width = static_cast<float>(2.5 * (b - 1) + double(style.mWidth));
        working->mWidths = {double(width)};
        working->mTextureLength = 4.0f * width;
        working->mCornerRadius = double(width);
        working->mSamplingStep = 0.1f * width;
        working->mColors = {style.mTrackColor};
        working->mTexture = style.mTrackBase;
        if (LineRef line = mQxInstanceFactory->instantiate(
                QxEngine::QxConstRefPtr<Qx3DModule::QxLineDescriptor>(working.get())))
            output.push_back(line);
        if (!style.mTrackBase)
            continue;
        // The translucent line takes a tenth of the track colour's alpha in band 1 and half of it
        // in band 5.
        working->mColors.front().mAlpha *= 0.1f * float(b);
        working->mDrawOnTop = true;
        if (LineRef line = mQxInstanceFactory->instantiate(
                QxEngine::QxConstRefPtr<Qx3DModule::QxLineDescriptor>(working.get())))
            output.push_back(line);
    }
}

bool ZQRPathInstructionDecorator::isValidPositionVectorForLine(
    const std::vector<QxEngine::QxPosition>& positions) const
{
    // The size is tested first, so a length is measured only for two or more positions. Without
    // position utilities no path counts as valid.
    return positions.size() >= 2 && mPositionUtils && mPositionUtils->getVectorLength(positions) != 0.0;
}

void ZQRPathInstructionDecorator::update(int32_t currentInstruction)
{
    if (!mQxInstruction)
        return;
    const int32_t index = static_cast<int32_t>(mQxInstruction->getIndex());
    std::string_view state = ZQRNavigationColors::mscCurrent;
    float speed = mscCurrentSpeed;
    int32_t zIndex = mscCurrentZIndex;
    // Instruction 3 is past when the current one is 5 and future when it is 1; in both cases its
    // texture stands still and its z-index is -700 - 3 = -703.
    if (index != currentInstruction) {
        state = index < currentInstruction ? ZQRNavigationColors::mscPast : ZQRNavigationColors::mscFuture;
        speed = 0.0f;
        zIndex = mscOtherZIndex - index;
    }
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    const std::optional<ZQRNavigationColors::StateColors> colors =
        ZQRNavigationColors::colorsOfState(mColorDictionary, state);
    if (!resourceManager || !colors)
        return;
    // Only the newest request restyles: an older one's texture may come later than a newer one's.
    const ZQRLatestRequest::Ticket ticket = mRequests.next();
    resourceManager->getTexture(mscTrackTextureName, colors->mForeground, colors->mBackground, colors->mStroke,
                                [this, ticket, speed, zIndex](const ZQRResourceManager::TextureRef& texture) {
                                    if (!texture || !ticket.isLatest())
                                        return;
                                    // Texture, z-index and speed change together on delivery, so
                                    // the lines keep their old look whole until the new image is
                                    // there.
                                    for (const LineRef& line : mLines) {
                                        line->setTexture(texture);
                                        line->setZIndex(zIndex);
                                        line->setTextureAnimationSpeed(speed);
                                    }
                                });
}

void ZQRPathInstructionDecorator::updateColors(int32_t currentInstruction,
                                               const ZQRNavigationColorDictionaryPtr& colors)
{
    mColorDictionary = colors;
    update(currentInstruction);
}

void ZQRPathInstructionDecorator::setVisible(bool visible)
{
    // The layer stays null when hiding, and also when there is no layer manager or instruction to
    // name one; a null layer takes the lines off the map.
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer;
    if (visible && mQxLayerManager && mQxInstruction)
        layer = mQxLayerManager->editLayer(mQxInstruction->getLayerName());
    for (const LineRef& line : mLines)
        line->setLayer(layer, true);
}

void ZQRPathInstructionDecorator::dispose()
{
    // setVisible() walks mLines, so hiding comes before clearing. Invalidating the requests makes
    // a texture still on its way find its ticket outdated and be dropped.
    setVisible(false);
    mLines.clear();
    mRequests.invalidate();
}
