#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <string>

class QxGraphicsTexture;
class QxRenderBatch;
class QxVisual;

namespace QxEngine {
class QxSceneHost;
}

// A picture or a vertical two-colour gradient over the whole window, behind the scene: one quad in
// normalised device coordinates in the "background" bin, made from the "background" or "foreground" child
// of the selected dataset. With a texture the quad draws "guiTextured" (the texture tiled or stretched,
// tinted by the gradient); without one, "guiColored" (the gradient alone: the first colour at the top, the
// second at the bottom).
//
// Attributes of the element: "@resource" (a texture id of the host's library, or "qx:eTexture" for a blank
// texture of the image's own), "@color1" and "@color2" (0xRRGGBBAA; opaque black and opaque white),
// "@flipVertically" and "@flipHorizontally", "@textureWidth" and "@textureHeight" (the size of a blank
// texture, 1024), "@scaleMode" (ScaleMode by name, "eRepeat" for any other), "@widthInPixel" (the tile width
// of eRepeat in pixels; 0 for one tile across), "@heightInPixel" and "@ratio" (kept, unused).
//
// The texture coordinates follow the window size: the owner marks the image dirty whenever the window
// changes and calls update before the next cull. Main thread only.
class QxOverlayImage
{
public:
    enum ScaleMode
    {
        // Square tiles of widthInPixel pixels from the top-left corner.
        eRepeat = 0,
        // One texel per pixel from the bottom-left corner.
        eNoScale = 1,
        // The whole texture stretched over the window.
        eShowAll = 2,
        eExactFit = 3
    };

    // Reads the element of that name under the selected dataset and, when there is one, builds the quad and
    // puts its node under the host's scene root. Without the element the image has no node and draws
    // nothing.
    QxOverlayImage(QxEngine::QxSceneHost& host, const std::string& elementName);
    QxOverlayImage(const QxOverlayImage&) = delete;
    QxOverlayImage& operator=(const QxOverlayImage&) = delete;
    // Takes the node out of the scene.
    ~QxOverlayImage();

    // Builds the quad again when the window outgrew the texture size (both sides become the larger
    // window side's next power of two), then, when dirty, writes the texture coordinates for the window's
    // size. Nothing without a node.
    void update();
    void setDirty() { mDirty = true; }
    bool isDirty() const { return mDirty; }
    // Every vertex colour becomes rgba x 255, truncated. Needs the node.
    void setColor(const float rgba[4]);

    // The index of the name among the ScaleMode names; eRepeat for any other text.
    static int parseScaleMode(const std::string& name);

    // Null without the element.
    QxVisual* getNode() const { return mNode.get(); }
    QxRenderBatch* getBatch() const { return mBatch.get(); }
    // The blank texture made for "qx:eTexture"; null for other resources.
    QxGraphicsTexture* getOwnTexture() const { return mTexture.get(); }
    int getTextureWidth() const { return mTextureWidth; }
    int getTextureHeight() const { return mTextureHeight; }
    int getScaleMode() const { return mScaleMode; }

private:
    void buildBatch();
    void writeTextureCoordinates(float width, float height);

    QxEngine::QxSceneHost& mHost;
    QxRefPtr<QxVisual> mNode;
    QxRefPtr<QxRenderBatch> mBatch;
    QxRefPtr<QxGraphicsTexture> mTexture;
    std::string mResource;
    std::uint32_t mColor1 = 0x000000ffu;
    std::uint32_t mColor2 = 0xffffffffu;
    int mTextureWidth = 1024;
    int mTextureHeight = 1024;
    int mScaleMode = eRepeat;
    float mWidthInPixel = 0.0f;
    float mHeightInPixel = 0.0f;
    float mRatio = 1.0f;
    bool mFlipVertically = false;
    bool mFlipHorizontally = false;
    bool mDirty = true;
};
