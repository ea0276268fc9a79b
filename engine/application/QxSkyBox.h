#pragma once

#include "foundation/QxRefPtr.h"

class QxCamera2;
class QxGraphicsTexture;
class QxModel;
class QxNode;
class QxRenderer;
class QxShaderValue;
class QxVertexBuffer;

namespace QxEngine {
class QxSceneHost;
}

// The sky: a unit cube around the eye, turned with the camera but never moved, drawn first in the
// "background" bin with the "sky" technique. Two forms:
// - cube form, when the renderer has full shader support and the technique's first pass has a program: one
//   batch sampling the cube texture "eSkyBox" of the host's texture library through "sDiffuseCube", with
//   the sky's own "uPVMatrix", "uPMatrix" and "uVMatrix" (the first two only when the renderer supports
//   shaders at all);
// - six-face form otherwise: one batch per face, face f sampling the 2D texture named
//   "./skyBox/@resourceBaseName" of the selected dataset (default "eSkyBox") followed by f through
//   "sDiffuse".
// Values and samplers go only under names the pass declares. A node update callback refreshes the values
// at the first update and whenever the camera changed. Without a "sky" technique the sky box has no node.
//
// Main thread only.
class QxSkyBox
{
public:
    // Builds the cube and puts its node ("sky") under the host's scene root.
    QxSkyBox(QxEngine::QxSceneHost& host, const QxRenderer& renderer);
    QxSkyBox(const QxSkyBox&) = delete;
    QxSkyBox& operator=(const QxSkyBox&) = delete;
    // Takes the node out of the scene.
    ~QxSkyBox();

    // The cube texture is there with its pixels, or the renderer has them: the sky hides the whole
    // background, so the frame need not clear the colour buffer.
    bool coversBackground() const;

    // Null without a "sky" technique.
    QxNode* getNode() const { return mNode.get(); }
    QxModel* getModel() const { return mModel.get(); }
    bool isCubeForm() const { return mCubeForm; }
    // Null in the six-face form, or when the library has no "eSkyBox".
    QxGraphicsTexture* getCubeTexture() const { return mCubeTexture.get(); }
    // Face 0 to 5 of the six-face form; null in the cube form, for a face the library lacks or one outside
    // 0 to 5.
    QxGraphicsTexture* getFaceTexture(int face) const;
    // Null when the form does not make them.
    QxShaderValue* getProjectionViewValue() const { return mProjectionViewValue.get(); }
    QxShaderValue* getProjectionValue() const { return mProjectionValue.get(); }
    QxShaderValue* getViewValue() const { return mViewValue.get(); }

    // The values from the camera, projection, view, then projection x view.
    void updateValues(const QxCamera2* camera);

private:
    void buildCubeForm(QxEngine::QxSceneHost& host, const QxRenderer& renderer, QxVertexBuffer* vertices,
                       unsigned indexUsage);
    void buildSixFaces(QxEngine::QxSceneHost& host, QxVertexBuffer* vertices, unsigned indexUsage);

    QxRefPtr<QxNode> mNode;
    QxRefPtr<QxModel> mModel;
    QxRefPtr<QxGraphicsTexture> mFaceTextures[6];
    QxRefPtr<QxGraphicsTexture> mCubeTexture;
    QxRefPtr<QxShaderValue> mProjectionViewValue;
    QxRefPtr<QxShaderValue> mProjectionValue;
    QxRefPtr<QxShaderValue> mViewValue;
    bool mCubeForm = false;
};
