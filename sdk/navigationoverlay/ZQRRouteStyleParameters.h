#pragma once
#include "foundation/QxColor.h"
#include "foundation/QxReferenced.h"

namespace QxEngine {
class QxITexture;
}

// How the path decorator draws an instruction's stretch of route: the base width, the texture (with one,
// every band gets a second, translucent line drawn on top) and the colour. The caps flag, the second texture
// and the second colour are kept for styles that use them; the path's bands do not.
struct ZQRRouteStyleParameters
{
    bool mHaveCaps = true;
    float mWidth = 1.0f;
    QxEngine::QxRefPtr<QxEngine::QxITexture> mTrackBase;
    QxEngine::QxRefPtr<QxEngine::QxITexture> mTrackAgent;
    QxEngine::QxColor mTrackColor{1.0f, 1.0f, 1.0f, 1.0f};
    QxEngine::QxColor mAgentColor{1.0f, 0.0f, 0.0f, 0.0f};
};
