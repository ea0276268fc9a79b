/*
 * Defines the engine's class descriptors, each with a pointer to its parent and its name, and a
 * table that lists them all. The parent pointers form a single tree with QxObject as its root, so
 * following them from any entry ends at a null parent. Entries stand depth first, a parent
 * directly before its subtree and siblings in ASCII order of their names. A new class needs a
 * definition after its parent and a line in msAll.
 */
#include "classes/QxClassTree.h"

// One translation unit holds the whole tree, so each parent is built before its children.
namespace QxTypes {
// The only entry with a null parent, which ends a walk up the tree. Inside this namespace the
// plain name means the descriptor, not a C++ class of the same name.
const QxClassType QxObject{nullptr, "QxObject"};
// A const object at namespace scope is local to its source file unless an earlier declaration
// makes it extern, so a new entry must be declared in the header as well to be usable elsewhere.
const QxClassType QxAlarm{&QxObject, "QxAlarm"};
const QxClassType QxAnimationEndAlarm{&QxAlarm, "QxAnimationEndAlarm"};
const QxClassType QxAlphaState{&QxObject, "QxAlphaState"};
const QxClassType QxAnimationChannel{&QxObject, "QxAnimationChannel"};
const QxClassType QxArchive{&QxObject, "QxArchive"};
const QxClassType QxRealArchive{&QxArchive, "QxRealArchive"};
const QxClassType QxBlendState{&QxObject, "QxBlendState"};
const QxClassType QxBound{&QxObject, "QxBound"};
const QxClassType QxBoundingBox{&QxBound, "QxBoundingBox"};
const QxClassType QxBoundingSphere{&QxBound, "QxBoundingSphere"};
const QxClassType QxByteArray{&QxObject, "QxByteArray"};
// The spelling with one t is the same in the variable, the string and the table; change all of
// them together or none.
const QxClassType QxFormatedArray{&QxByteArray, "QxFormatedArray"};
const QxClassType QxCTMBuffer{&QxObject, "QxCTMBuffer"};
const QxClassType QxDataLayout{&QxObject, "QxDataLayout"};
const QxClassType QxLibraryLayout{&QxDataLayout, "QxLibraryLayout"};
const QxClassType QxSpatialLayout{&QxDataLayout, "QxSpatialLayout"};
// Three steps from the root: QxQuadtreeLayout, QxSpatialLayout, QxDataLayout, QxObject.
// QxLibraryLayout branches off one level higher, so the two share only QxDataLayout and the root.
const QxClassType QxQuadtreeLayout{&QxSpatialLayout, "QxQuadtreeLayout"};
const QxClassType QxEngineAnimation{&QxObject, "QxEngineAnimation"};
const QxClassType QxFloatCubicBezier{&QxObject, "QxFloatCubicBezier"};
const QxClassType QxFunctor{&QxObject, "QxFunctor"};
// Containers descend from QxFunctor, while the keyframes they hold have a branch of their own
// under QxKeyframe further down. The C++ template QxTypedKeyframeContainer has no entry, so the
// concrete containers name QxKeyframeContainer as their parent directly.
const QxClassType QxKeyframeContainer{&QxFunctor, "QxKeyframeContainer"};
const QxClassType QxFloatCubicBezierKeyframeContainer{&QxKeyframeContainer, "QxFloatCubicBezierKeyframeContainer"};
const QxClassType QxFloatKeyframeContainer{&QxKeyframeContainer, "QxFloatKeyframeContainer"};
const QxClassType QxQuatKeyframeContainer{&QxKeyframeContainer, "QxQuatKeyframeContainer"};
const QxClassType QxVec2CubicBezierKeyframeContainer{&QxKeyframeContainer, "QxVec2CubicBezierKeyframeContainer"};
const QxClassType QxVec2KeyframeContainer{&QxKeyframeContainer, "QxVec2KeyframeContainer"};
const QxClassType QxVec3CubicBezierKeyframeContainer{&QxKeyframeContainer, "QxVec3CubicBezierKeyframeContainer"};
const QxClassType QxVec3KeyframeContainer{&QxKeyframeContainer, "QxVec3KeyframeContainer"};
const QxClassType QxVec4CubicBezierKeyframeContainer{&QxKeyframeContainer, "QxVec4CubicBezierKeyframeContainer"};
const QxClassType QxVec4KeyframeContainer{&QxKeyframeContainer, "QxVec4KeyframeContainer"};
// The second branch of QxFunctor. Its children are siblings of one another, so an interpolation
// functor, for example, is not recorded as a kind of discrete or spline functor.
const QxClassType QxNormalizedSupportFunctor{&QxFunctor, "QxNormalizedSupportFunctor"};
const QxClassType QxAxialRotationQuaternionFunctor{&QxNormalizedSupportFunctor,
                                                   "QxAxialRotationQuaternionFunctor"};
const QxClassType QxDiscreteQuaternionFunctor{&QxNormalizedSupportFunctor, "QxDiscreteQuaternionFunctor"};
const QxClassType QxDiscreteVectorFunctor{&QxNormalizedSupportFunctor, "QxDiscreteVectorFunctor"};
const QxClassType QxMatrixInterpolationFunctor{&QxNormalizedSupportFunctor, "QxMatrixInterpolationFunctor"};
const QxClassType QxQuaternionInterpolationFunctor{&QxNormalizedSupportFunctor,
                                                   "QxQuaternionInterpolationFunctor"};
const QxClassType QxSinusoidalVectorOffsetFunctor{&QxNormalizedSupportFunctor, "QxSinusoidalVectorOffsetFunctor"};
const QxClassType QxSplineOrientationQuaternionFunctor{&QxNormalizedSupportFunctor,
                                                       "QxSplineOrientationQuaternionFunctor"};
const QxClassType QxSplineVectorFunctor{&QxNormalizedSupportFunctor, "QxSplineVectorFunctor"};
const QxClassType QxVectorInterpolationFunctor{&QxNormalizedSupportFunctor, "QxVectorInterpolationFunctor"};
const QxClassType QxGeometry{&QxObject, "QxGeometry"};
// Index and vertex buffers share this parent; QxGraphicsTexture does not and hangs directly on the
// root.
const QxClassType QxGraphicsBuffer{&QxObject, "QxGraphicsBuffer"};
const QxClassType QxIndexBuffer{&QxGraphicsBuffer, "QxIndexBuffer"};
const QxClassType QxVertexBuffer{&QxGraphicsBuffer, "QxVertexBuffer"};
const QxClassType QxGraphicsTexture{&QxObject, "QxGraphicsTexture"};
// The cubic Bezier keyframes are siblings of the plain ones, not children:
// QxVec2CubicBezierKeyframe does not count as a QxVec2Keyframe. Their template
// QxCubicBezierKeyframe has no entry. QxMatrixKeyframe is the one keyframe class here without a
// matching container class above.
const QxClassType QxKeyframe{&QxObject, "QxKeyframe"};
const QxClassType QxFloatCubicBezierKeyframe{&QxKeyframe, "QxFloatCubicBezierKeyframe"};
const QxClassType QxFloatKeyframe{&QxKeyframe, "QxFloatKeyframe"};
const QxClassType QxMatrixKeyframe{&QxKeyframe, "QxMatrixKeyframe"};
const QxClassType QxQuatKeyframe{&QxKeyframe, "QxQuatKeyframe"};
const QxClassType QxVec2CubicBezierKeyframe{&QxKeyframe, "QxVec2CubicBezierKeyframe"};
const QxClassType QxVec2Keyframe{&QxKeyframe, "QxVec2Keyframe"};
const QxClassType QxVec3CubicBezierKeyframe{&QxKeyframe, "QxVec3CubicBezierKeyframe"};
const QxClassType QxVec3Keyframe{&QxKeyframe, "QxVec3Keyframe"};
const QxClassType QxVec4CubicBezierKeyframe{&QxKeyframe, "QxVec4CubicBezierKeyframe"};
const QxClassType QxVec4Keyframe{&QxKeyframe, "QxVec4Keyframe"};
const QxClassType QxLayer{&QxObject, "QxLayer"};
const QxClassType QxEmptyLayer{&QxLayer, "QxEmptyLayer"};
const QxClassType QxSimpleLayer{&QxLayer, "QxSimpleLayer"};
// The only layer one level deeper: it counts as a QxSimpleLayer too, which QxEmptyLayer and
// QxTerrainLayer do not.
const QxClassType QxGradientLayer{&QxSimpleLayer, "QxGradientLayer"};
const QxClassType QxTerrainLayer{&QxLayer, "QxTerrainLayer"};
// Despite the similar names, the state classes have no common parent below the root; QxAlphaState
// and QxBlendState above are recorded the same way.
const QxClassType QxLightState{&QxObject, "QxLightState"};
const QxClassType QxLightingState{&QxObject, "QxLightingState"};
const QxClassType QxMaterialState{&QxObject, "QxMaterialState"};
const QxClassType QxModel{&QxObject, "QxModel"};
const QxClassType QxOverlayFont{&QxObject, "QxOverlayFont"};
const QxClassType QxRange{&QxObject, "QxRange"};
const QxClassType QxRenderBatch{&QxObject, "QxRenderBatch"};
// QxNode and QxVisual are the two direct branches. A visual is therefore a QxSpatial but not a
// QxNode, and code that looks for nodes by type passes over visuals.
const QxClassType QxSpatial{&QxObject, "QxSpatial"};
const QxClassType QxNode{&QxSpatial, "QxNode"};
const QxClassType QxLOD{&QxNode, "QxLOD"};
// A sibling of QxLOD, not a child: its chain is QxPagedLOD, QxNode, QxSpatial, QxObject, so a test
// for QxLOD does not match it.
const QxClassType QxPagedLOD{&QxNode, "QxPagedLOD"};
const QxClassType QxSwitch{&QxNode, "QxSwitch"};
const QxClassType QxVisual{&QxSpatial, "QxVisual"};
// Not part of the QxSpatial branch, although the name begins the same way: contexts hang on the
// root.
const QxClassType QxSpatialContext{&QxObject, "QxSpatialContext"};
const QxClassType QxAnimatableContext{&QxSpatialContext, "QxAnimatableContext"};
// Recorded under QxSpatialContext, with no link to QxMaterialState or to QxAnimatableContext.
const QxClassType QxAnimatableMaterial{&QxSpatialContext, "QxAnimatableMaterial"};
const QxClassType QxAnimationContext{&QxSpatialContext, "QxAnimationContext"};
const QxClassType QxAnimationStack{&QxSpatialContext, "QxAnimationStack"};
// The stacked elements form a flat group: each has this entry as its parent and none has children.
const QxClassType QxStackedElement{&QxObject, "QxStackedElement"};
const QxClassType QxStackedMatrix{&QxStackedElement, "QxStackedMatrix"};
const QxClassType QxStackedQuaternion{&QxStackedElement, "QxStackedQuaternion"};
const QxClassType QxStackedRotateAxis{&QxStackedElement, "QxStackedRotateAxis"};
const QxClassType QxStackedScale{&QxStackedElement, "QxStackedScale"};
const QxClassType QxStackedTranslate{&QxStackedElement, "QxStackedTranslate"};
const QxClassType QxStateSet{&QxObject, "QxStateSet"};
const QxClassType QxTextureDescriptor{&QxObject, "QxTextureDescriptor"};
const QxClassType QxTransform{&QxObject, "QxTransform"};
// These three and QxFloatCubicBezier are the values that the Bezier keyframes are built over. They
// are not keyframes themselves, so they hang on the root.
const QxClassType QxVec2CubicBezier{&QxObject, "QxVec2CubicBezier"};
const QxClassType QxVec3CubicBezier{&QxObject, "QxVec3CubicBezier"};
const QxClassType QxVec4CubicBezier{&QxObject, "QxVec4CubicBezier"};

// Repeats the definitions above in the same order, parents before children, so a pass from front
// to back meets each parent first. Nothing ties the table to the definitions: a class left out
// here still compiles but is missed by code that goes through the table.
const QxClassType* const msAll[] = {
    &QxObject,
    &QxAlarm,
    &QxAnimationEndAlarm,
    &QxAlphaState,
    &QxAnimationChannel,
    &QxArchive,
    &QxRealArchive,
    &QxBlendState,
    &QxBound,
    &QxBoundingBox,
    &QxBoundingSphere,
    &QxByteArray,
    &QxFormatedArray,
    &QxCTMBuffer,
    &QxDataLayout,
    &QxLibraryLayout,
    &QxSpatialLayout,
    &QxQuadtreeLayout,
    &QxEngineAnimation,
    &QxFloatCubicBezier,
    &QxFunctor,
    &QxKeyframeContainer,
    &QxFloatCubicBezierKeyframeContainer,
    &QxFloatKeyframeContainer,
    &QxQuatKeyframeContainer,
    &QxVec2CubicBezierKeyframeContainer,
    &QxVec2KeyframeContainer,
    &QxVec3CubicBezierKeyframeContainer,
    &QxVec3KeyframeContainer,
    &QxVec4CubicBezierKeyframeContainer,
    &QxVec4KeyframeContainer,
    &QxNormalizedSupportFunctor,
    &QxAxialRotationQuaternionFunctor,
    &QxDiscreteQuaternionFunctor,
    &QxDiscreteVectorFunctor,
    &QxMatrixInterpolationFunctor,
    &QxQuaternionInterpolationFunctor,
    &QxSinusoidalVectorOffsetFunctor,
    &QxSplineOrientationQuaternionFunctor,
    &QxSplineVectorFunctor,
    &QxVectorInterpolationFunctor,
    &QxGeometry,
    &QxGraphicsBuffer,
    &QxIndexBuffer,
    &QxVertexBuffer,
    &QxGraphicsTexture,
    &QxKeyframe,
    &QxFloatCubicBezierKeyframe,
    &QxFloatKeyframe,
    &QxMatrixKeyframe,
    &QxQuatKeyframe,
    &QxVec2CubicBezierKeyframe,
    &QxVec2Keyframe,
    &QxVec3CubicBezierKeyframe,
    &QxVec3Keyframe,
    &QxVec4CubicBezierKeyframe,
    &QxVec4Keyframe,
    &QxLayer,
    &QxEmptyLayer,
    &QxSimpleLayer,
    &QxGradientLayer,
    &QxTerrainLayer,
    &QxLightState,
    &QxLightingState,
    &QxMaterialState,
    &QxModel,
    &QxOverlayFont,
    &QxRange,
    &QxRenderBatch,
    &QxSpatial,
    &QxNode,
    &QxLOD,
    &QxPagedLOD,
    &QxSwitch,
    &QxVisual,
    &QxSpatialContext,
    &QxAnimatableContext,
    &QxAnimatableMaterial,
    &QxAnimationContext,
    &QxAnimationStack,
    &QxStackedElement,
    &QxStackedMatrix,
    &QxStackedQuaternion,
    &QxStackedRotateAxis,
    &QxStackedScale,
    &QxStackedTranslate,
    &QxStateSet,
    &QxTextureDescriptor,
    &QxTransform,
    &QxVec2CubicBezier,
    &QxVec3CubicBezier,
    &QxVec4CubicBezier,
};
// Follows the table's length by itself, at present 92 entries. It must stay in this file's scope
// of the array: sizeof on a mere pointer to the table would give the pointer's size instead.
const int mscCount = sizeof(msAll) / sizeof(msAll[0]);
} // namespace QxTypes
