#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxRenderBatch;
class QxRenderBinRegistry;
class QxRenderingTechniqueLibrary;
class QxSpatialTagMap;
class QxVertexBuffer;
class QxVisual;

// A configured picture over the map at a fixed place of the viewport, semi-transparent, in the "overlay" bin
// (the configuration's "logo" element). Placement is in viewport fractions, so the logo keeps its place and
// its share of the viewport's width when the viewport changes size, and its shape whatever the viewport's:
// in a W x H viewport it is 0.35 x size x W pixels wide and ratio times that high (the shape it has in a
// square viewport), centred at position x x W from the left and position y x H from the bottom, and made
// smaller about that centre, shape kept, where it would leave the viewport. Main thread only.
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

    // Places the quad for a viewport of that many pixels; the owner calls it whenever the viewport changes.
    // Until then the quad is placed for a square viewport. Nothing for an empty viewport.
    void setViewport(unsigned width, unsigned height);

    // The visual named "Logo": a triangle strip of four vertices in normalised device coordinates.
    QxRefPtr<QxVisual> getNode() const;
    QxRenderBatch* getBatch() const { return mBatch.get(); }

private:
    float mRatio;
    float mAlpha;
    float mScreenPosition[2];
    float mSize;
    QxRefPtr<QxVertexBuffer> mVertices;
    QxRefPtr<QxRenderBatch> mBatch;
    QxRefPtr<QxVisual> mNode;
};
