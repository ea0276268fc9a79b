#pragma once

#include "foundation/QxRefPtr.h"
#include "geometry/QxGeometryPrivate.h"
#include "objects/QxPointSettings.h"

#include <string>
#include <vector>

class QxAnchorTransformer;
class QxAutoTransform;
class QxConstantSizeTransformer;
class QxNode;
class QxOrientationConstraintTransformer;
class QxRenderingTechniqueInstance;
class QxSizePolicyContext;
class QxTransformerStack;

namespace Qx3DModule {

class QxMarker;
class QxMarkerDescriptor;
class QxPoint;
class QxPointDescriptor;
class QxTextMarkerDescriptor;

// The implementation behind a point handle. Besides what every geometry has, it keeps the point's settings
// and its markers, whose nodes are the children of the point's layout node in marker order, and builds a
// marker from its descriptor (an icon's textured quad, a text's label).
//
// The chain under the point's node ("pointNode": contexts, local transform from the animation stack) is
// "rampNode" (the alpha node fades what lies below), "transformersNode" (orientation constraints, camera
// facing, constant size), "anchorNode" (the anchor offset; the "transparent" bin) and "layoutNode" (the
// marker layout). The instance factory builds it and hands the parts over.
//
// Altitude: the node's height holds the ground offset it was given under eRelativeToGround. Setting a
// position takes the ground's height once (eRelativeToGround) or none (eAbsolute); switching the mode
// converts the height instead of adding the ground again, so that switching there and back returns the
// point to where it stood.
//
// Main thread only.
class QxPointPrivate : public QxGeometryPrivate
{
public:
    // `constantSize` is kept also when it is not on the stack (the multiline policies), so that its distance
    // can still be read and set. The stack is filled later (installTransformers).
    QxPointPrivate(QxPoint* owner, const ::QxRefPtr<::QxSpatial>& pointNode, QxEngine::QxHandleHost* engine,
                   QxAlphaNode* alphaNode, QxAnchorTransformer* anchor, QxTransformerStack* transformers,
                   QxConstantSizeTransformer* constantSize, const QxPointDescriptor& descriptor);
    ~QxPointPrivate() override;

    void setLayoutNode(QxNode* layoutNode);
    QxNode* getLayoutNode() const { return mLayoutNode; }
    // Fills the transformer stack: the constraints, a camera-facing step when asked, then the constant-size
    // step when asked.
    void installTransformers(QxOrientationConstraintTransformer* constraints, bool faceCamera,
                             bool withConstantSize);
    QxTransformerStack* getTransformers() const { return mTransformers.get(); }

    unsigned getNbMarkers() const { return static_cast<unsigned>(mMarkers.size()); }
    QxEngine::QxRefPtr<QxMarker> editMarker(unsigned index) const;
    // Builds the marker and puts it before the marker at `index` (-1: last). False, with the point unchanged,
    // for a null descriptor, an index below -1 or past the count, a missing technique (logged), a text
    // without font engine, a drawable that cannot be made, or a descriptor of another type.
    bool insertMarker(const QxMarkerDescriptor* descriptor, int index, bool redraw);
    // One text marker per word of the text (split at spaces), inserted from `index` on (-1: each last);
    // stops at the first that fails, whose result it returns. The words are written into a copy: the
    // descriptor is left as it was.
    bool insertMarkerWordByWord(const QxTextMarkerDescriptor& descriptor, int index, bool redraw);
    // Removes the marker at `index` (-1: the last) and its node. False for the last marker of the point,
    // and for an index below -1 or past the last marker.
    bool removeMarker(int index, bool redraw);

    QxEngine::QxAltitudeMode getAltitudeMode() const { return mAltitudeMode; }
    void setAltitudeMode(QxEngine::QxAltitudeMode mode);
    // The ground height the node's height holds; 0 under eAbsolute positions.
    float getGroundOffset() const { return mGroundOffset; }
    QxEngine::QxAnchorMode getAnchorPosition() const;
    void setAnchorPosition(QxEngine::QxAnchorMode mode);
    float getGeometryConstantSizeDistance() const;
    void setGeometryConstantSizeDistance(float distance);
    bool isForceFrontFaceEnabled() const { return mCameraFacing.get() != nullptr; }
    void setForceFrontFace(bool enabled);
    QxEngine::QxOrientationConstraints getOrientationConstraints() const;
    void setOrientationConstraints(const QxEngine::QxOrientationConstraints& constraints);
    bool setSizePolicy(QxEngine::QxSizePolicy policy);
    QxEngine::QxSizePolicy getSizePolicy() const;
    void getBoundingRect(float& width, float& height) const;
    void setBoundingRect(float width, float height);

    // Under eRelativeToGround the ground's height under the point is added to the given altitude.
    void setPosition(const QxEngine::QxPosition& position, bool relabel) override;
    int getZIndex() const override { return mZIndex; }
    void setZIndex(int zIndex) override;
    bool isDrawnOnTop() const override { return mDrawOnTop; }
    // Markers inserted later follow it too.
    void setDrawOnTop(bool onTop) override;

    // Each value as the transformer takes it: 0 and 2 stay, anything else becomes 1.
    static QxEngine::QxOrientationConstraints normalize(const QxEngine::QxOrientationConstraints& constraints);
    // A "[WARN]" line through the viewer's logger; nothing without a viewer.
    static void warn(QxEngine::QxSceneHost* viewer, const std::string& message);

protected:
    // The layer's host group walks the point's chain in its batch (QxPointBatch).
    void joinedLayer(::QxSpatial& node) override;

private:
    // A new instance of the markers' technique with the depth test as draw-on-top asks; null (logged) when
    // the viewer has no such technique.
    ::QxRefPtr<QxRenderingTechniqueInstance> createMarkerTechnique() const;
    QxEngine::QxRefPtr<QxMarker> buildIconMarker(const QxMarkerDescriptor& descriptor,
                                                 QxRenderingTechniqueInstance* technique) const;
    QxEngine::QxRefPtr<QxMarker> buildTextMarker(const QxMarkerDescriptor& descriptor,
                                                 QxRenderingTechniqueInstance* technique) const;
    QxSizePolicyContext* getSizePolicyContext() const;
    // The marker layout and the anchor measure again at the next passes, and a frame is asked for.
    void relayout();
    // The scene coordinates the position stands for, as the spatial's setPosition takes them.
    QxEngine::QxPosition toSceneSystem(const QxEngine::QxPosition& position, bool relabel) const;
    // The ground's height under the scene point; 0 without ground.
    float groundHeightAt(const QxEngine::QxPosition& scene) const;

    QxNode* mLayoutNode = nullptr;
    QxEngine::QxAltitudeMode mAltitudeMode;
    float mGroundOffset = 0.0f;
    ::QxRefPtr<QxAnchorTransformer> mAnchorTransformer;
    ::QxRefPtr<QxTransformerStack> mTransformers;
    ::QxRefPtr<QxOrientationConstraintTransformer> mOrientationConstraints;
    ::QxRefPtr<QxAutoTransform> mCameraFacing;
    ::QxRefPtr<QxConstantSizeTransformer> mConstantSize;
    std::vector<QxEngine::QxRefPtr<QxMarker>> mMarkers;
    bool mDrawOnTop;
    int mZIndex;
    QxSpatialTag mSizePolicyTag;
    QxSpatialTag mAnimatableShaderValueTag;
};

} // namespace Qx3DModule
