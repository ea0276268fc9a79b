#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxRenderBatch;
class QxRenderBinRegistry;
class QxRenderingTechniqueLibrary;
class QxSpatialTagMap;
class QxVisual;

// A configured picture over the map at a fixed place of the viewport, semi-transparent, in the "overlay" bin
// (the configuration's "logo" element). Placement is in viewport fractions, so the logo keeps its place and
// its share of the viewport when the viewport changes size: in a W x H viewport it is 0.35 x size x W wide
// and 0.35 x size x ratio x H high, centred at position x x W from the left and position y x H from the
// bottom. It never changes after construction. Main thread only.
class QxLogoOverlay
{
public:
    // The image is loaded by the renderer's texture requests when first drawn; a missing or undecodable file
    // leaves the texture empty. The quad draws with "guiTextured" of the library, coloured (1, 1, 1, alpha).
    // The bin registry and the tag map may be null (tests): the node then has no bin or cull context.
    QxLogoOverlay(const std::string& fileName, const float position[2], QxRenderingTechniqueLibrary* techniques,
                  QxRenderBinRegistry* bins, QxSpatialTagMap* tags, float size, float ratio, float alpha);
    QxLogoOverlay(const QxLogoOverlay&) = delete;
    QxLogoOverlay& operator=(const QxLogoOverlay&) = delete;
    // The owner detaches the node from its parent first.
    ~QxLogoOverlay();

    // The visual named "Logo": a triangle strip of four vertices in normalised device coordinates.
    QxRefPtr<QxVisual> getNode() const;
    QxRenderBatch* getBatch() const { return mBatch.get(); }

private:
    float mRatio;
    float mAlpha;
    float mScreenPosition[2];
    float mSize;
    QxRefPtr<QxRenderBatch> mBatch;
    QxRefPtr<QxVisual> mNode;
};
